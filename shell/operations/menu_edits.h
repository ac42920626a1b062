#pragma once
// The "menu.*" operations that read or change one menu a page made, free of
// any toolkit: what shows the menu follows the change each one reports.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge.h"
#include "shell/operations/menu_model.h"

namespace shell {

// What else an edit needs: the page's other menus and its images.
struct MenuEditContext {
  std::size_t page_items = 0;  // the items of all the page's menus, the edited one's included
  // Checks that the page holds image `id` and keeps its pixels for the menu.
  std::function<Status(std::int64_t id)> use_icon;
};

// What an edit changed.
struct MenuChange {
  enum class Kind { Nothing, List, Entry, Item };
  Kind kind = Kind::Nothing;
  // Kind::List: the list of items (the menu's own or a submenu's) that changed.
  std::vector<MenuItem>* list = nullptr;
  // Kind::Entry: the item whose text, accelerator or icon changed, and nothing
  // else; Kind::Item: the item whose checked or enabled state changed.
  const MenuItem* item = nullptr;
};

struct MenuCall {
  std::string_view name;
  MenuModel& menu;
  const nlohmann::json& args;
  const MenuEditContext& context;
  MenuChange change = {};
};

struct MenuEdit {
  std::string_view name;
  CommandResult (*run)(MenuCall& call);
};

// "menu.items", "menu.append", "menu.set_checked", ...
std::span<const MenuEdit> menu_edits();

// A new menu of `items` (a JSON array, or null for none), for "menu.new".
Result<MenuModel> new_menu_model(const nlohmann::json& items, std::string_view operation,
                                 const MenuEditContext& context);

}  // namespace shell
