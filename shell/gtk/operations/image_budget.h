#pragma once
// How many bytes of pixels a page's images hold, bounded. An image counts for
// as long as its pixels live; a menu's icon, made from an image, counts what
// the menu keeps of it for as long as an item shows it.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "shell/bridge/bridge.h"
#include "shell/result.h"

namespace shell::gtk {

class ImageBudget {
 public:
  static constexpr std::size_t kMaxBytesPerPage = std::size_t{256} << 20;

  // Counts `pixbuf`'s pixels for the caller's document until the pixbuf is
  // freed; refused, and not counted, when they would take the page over its budget.
  Status charge(const Caller& owner, GdkPixbuf* pixbuf);
  // Counts `bytes` that something made from the caller's images keeps (a
  // menu's icon) until the returned holder goes. Never refused: an icon is a
  // few KiB at most, one for each of a page's 4,096 items at the very most,
  // and the page's next image is refused instead.
  std::shared_ptr<void> count(const Caller& owner, std::size_t bytes);

 private:
  using Page = std::pair<std::string, std::string>;  // web view, document
  using Held = std::map<Page, std::size_t>;
  struct Charge;

  // Shared with the charges, which may outlive the budget.
  std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

}  // namespace shell::gtk
