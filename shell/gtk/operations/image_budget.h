#pragma once
// How many bytes of pixels a page's images hold, bounded. An image counts for
// as long as its pixels live: a menu that shows one as an icon keeps it after
// the page has closed it, until no item shows it.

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

 private:
  using Page = std::pair<std::string, std::string>;  // web view, document
  using Held = std::map<Page, std::size_t>;
  struct Charge;

  // Shared with the charges, which may outlive the budget.
  std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

}  // namespace shell::gtk
