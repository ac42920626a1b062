#pragma once
// Menus as pages describe them to "menu.*":
//   {id?, text, enabled?, checked?, accelerator?, icon?, items?}
// with `checked` a check item, with `items` a submenu, `icon` an image's
// resource id; {item: "Separator"}; or one of the predefined items such as
// {item: "Copy"}, which do what the program's own items of that name do.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/operations/accelerator.h"
#include "shell/result.h"

namespace shell {

// What a page's menus may grow to, so that no page can exhaust the program
// or the toolkit that draws them.
inline constexpr std::size_t kMaxSubmenuDepth = 16;     // submenus within submenus
inline constexpr std::size_t kMaxPageMenuItems = 4096;  // the items of all of a page's menus
inline constexpr std::size_t kMaxMenuText = 256;        // characters of a label, an id or an accelerator

enum class PredefinedItem {
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  CloseWindow,
  Quit,
  About,
};

struct MenuItem {
  enum class Kind { Normal, Check, Submenu, Separator, Predefined };

  Kind kind = Kind::Normal;
  std::optional<std::string> id;  // what "shell:menu" reports and "menu.*" finds it by
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> accelerator;  // as written; it parses
  std::optional<std::int64_t> icon;        // an image's resource id
  PredefinedItem predefined = PredefinedItem::Copy;
  std::vector<MenuItem> items;  // a submenu's
};

// Where read items go: inside `depth` submenus already, with room for
// `room` more items among the page's menus.
struct MenuPlace {
  std::size_t depth = 0;
  std::size_t room = kMaxPageMenuItems;
};

// `items` (a JSON array) read as menu items; a bad one is an argument error of
// `operation` that names where it is ("items[2].accelerator"). Reading stops
// at the first item over the limits.
Result<std::vector<MenuItem>> read_menu_items(const nlohmann::json& items, std::string_view operation,
                                              MenuPlace place = {}, const std::string& where = "items");
// A label, an id or an accelerator as a page sets it: refused when too long.
Status check_menu_text(std::string_view text, std::string_view operation, const std::string& where);
// The items and all the items of their submenus.
std::size_t count_menu_items(const std::vector<MenuItem>& items);
// The item as a page would describe it.
nlohmann::json describe_menu_item(const MenuItem& item);
std::string_view predefined_item_name(PredefinedItem item);

}  // namespace shell
