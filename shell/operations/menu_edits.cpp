/*
 * Carries out the "menu.*" operations that read or change an existing menu, and builds the model
 * of a new one. A changing handler finds its list or item in call.menu, checks the remaining
 * arguments, and only then alters the model and records the affected list or item in call.change,
 * so an error leaves both as they were. Handlers that only read do not set call.change. kMenuEdits
 * ties the operation names to the handlers.
 */
#include "shell/operations/menu_edits.h"

#include "shell/operations/operation_args.h"

namespace shell {
namespace {

using nlohmann::json;
using Kind = MenuChange::Kind;

// An item's id from the arguments; a long one is refused before it is looked
// for, so that no answer echoes more than a label's worth of it.
Result<std::string> id_argument(MenuCall& call) {
  auto id = string_argument(call.args, call.name, "id");
  if (!id) return id.error();
  if (auto failure = check_menu_text(*id, call.name, "id")) return *failure;
  return id;
}

Error no_item(const MenuCall& call, const std::string& id) {
  return Error{std::string(call.name) + ": no item \"" + id + "\" in the menu"};
}

// The Place refers into call.menu, so use it before inserting or removing anything there.
Result<MenuModel::Place> item_of(MenuCall& call) {
  auto id = id_argument(call);
  if (!id) return id.error();
  if (auto found = call.menu.find(*id)) return *found;
  return no_item(call, *id);
}

// The list the items go in or come from: the menu's own, or that of its
// submenu named by "id" when one is given; and how many submenus hold it.
struct List {
  std::vector<MenuItem>* items;
  std::size_t depth;
};

Result<List> list_of(MenuCall& call) {
  if (!call.args.contains("id") || call.args["id"].is_null()) return List{&call.menu.items(), 0};
  auto found = item_of(call);
  if (!found) return found.error();
  if (found->item().kind != MenuItem::Kind::Submenu) {
    return Error{std::string(call.name) + ": the item \"" + *found->item().id + "\" is not a submenu"};
  }
  // The children have one more submenu around them than the submenu itself: for one at the top
  // level, depth 0, they are at depth 1.
  return List{&found->item().items, found->depth + 1};
}

// Goes through submenus too and stops at the first icon the context refuses. Callers run it before
// the items enter a model, so a refusal leaves the menu as it was.
Status use_icons(const MenuEditContext& context, const std::vector<MenuItem>& items, std::string_view operation) {
  for (const auto& item : items) {
    if (item.icon) {
      if (auto failure = context.use_icon(*item.icon))
        return Error{std::string(operation) + ": icon: " + failure->message};
    }
    if (auto failure = use_icons(context, item.items, operation)) return failure;
  }
  return std::nullopt;
}

std::size_t room_left(const MenuEditContext& context) {
  // The test keeps the unsigned subtraction from wrapping: with 4000 items on the page the room is
  // 96, with 4096 or more it is 0.
  return context.page_items < kMaxPageMenuItems ? kMaxPageMenuItems - context.page_items : 0;
}

// The items of "items" (an array) or "item" (one), never both.
Result<std::vector<MenuItem>> new_items(MenuCall& call, std::size_t depth) {
  const bool one = call.args.contains("item");
  // Equal means that both keys are present or neither is; both cases are refused.
  if (one == call.args.contains("items")) {
    return argument_error(call.name, "items", "expected either `items` or one `item`");
  }
  const MenuPlace place{depth, room_left(call.context)};
  // A single item is wrapped in an array to go through the same reader, so its errors are located
  // as "item[0]".
  auto items = one ? read_menu_items(json::array({call.args["item"]}), call.name, place, "item")
                   : read_menu_items(call.args["items"], call.name, place);
  if (!items) return items;
  if (auto failure = use_icons(call.context, *items, call.name)) return *failure;
  return items;
}

Result<std::size_t> position_in(MenuCall& call, const std::vector<MenuItem>& items, bool may_be_end) {
  auto position = integer_argument(call.args, call.name, "position");
  if (!position) return position.error();
  // The size is made signed before 1 is taken off, so an empty list gives -1 and refuses any
  // removal. With three items, inserting accepts 0 to 3 and removing 0 to 2.
  const auto last = static_cast<std::int64_t>(items.size()) - (may_be_end ? 0 : 1);
  if (*position < 0 || *position > last) {
    return argument_error(call.name, "position", "expected 0 to " + std::to_string(last));
  }
  return static_cast<std::size_t>(*position);
}

enum class At { Start, End, Position };

// The three inserting operations differ only in the position: Start keeps 0, End takes the list's
// size, and Position reads it from the arguments.
template <At at>
CommandResult insert_items(MenuCall& call) {
  auto list = list_of(call);
  if (!list) return list.error();
  std::size_t position = at == At::End ? list->items->size() : 0;
  if constexpr (at == At::Position) {
    auto chosen = position_in(call, *list->items, true);
    if (!chosen) return chosen.error();
    position = *chosen;
  }
  // Read once the list is known, because its depth makes the nesting limit count from the top of
  // the menu and not from the new items.
  auto items = new_items(call, list->depth);
  if (!items) return items.error();
  call.menu.insert(*list->items, position, std::move(*items));
  call.change = {Kind::List, list->items};
  return json(nullptr);
}

CommandResult list_items(MenuCall& call) {
  auto list = list_of(call);
  if (!list) return list.error();
  json described = json::array();
  for (const auto& item : *list->items) described.push_back(describe_menu_item(item));
  return described;
}

CommandResult remove_item(MenuCall& call) {
  auto found = item_of(call);
  if (!found) return found.error();
  call.menu.remove(*found->list, found->index);
  // Records the list, because the item itself is gone by now.
  call.change = {Kind::List, found->list};
  return json(nullptr);
}

// Working by position, this also reaches items without an id, such as separators.
CommandResult remove_at(MenuCall& call) {
  auto list = list_of(call);
  if (!list) return list.error();
  auto position = position_in(call, *list->items, false);
  if (!position) return position.error();
  call.menu.remove(*list->items, *position);
  call.change = {Kind::List, list->items};
  return json(nullptr);
}

// One handler for the queries about a single item; the template argument picks what is read from
// the item found by id.
template <json (*read)(const MenuItem&)>
CommandResult read_item(MenuCall& call) {
  auto found = item_of(call);
  if (!found) return found.error();
  return read(found->item());
}

json text_of(const MenuItem& item) { return item.text; }
json enabled_of(const MenuItem& item) { return item.enabled; }
json checked_of(const MenuItem& item) { return item.checked; }

CommandResult set_text(MenuCall& call) {
  auto found = item_of(call);
  if (!found) return found.error();
  auto text = string_argument(call.args, call.name, "text");
  if (!text) return text.error();
  if (auto failure = check_menu_text(*text, call.name, "text")) return *failure;
  found->item().text = std::move(*text);
  // Changes of text, accelerator and icon are recorded as Entry, those of enabled and checked as
  // Item; the list pointer is null in both.
  call.change = {Kind::Entry, nullptr, &found->item()};
  return json(nullptr);
}

CommandResult set_enabled(MenuCall& call) {
  auto found = item_of(call);
  if (!found) return found.error();
  auto enabled = boolean_argument(call.args, call.name, "enabled");
  if (!enabled) return enabled.error();
  found->item().enabled = *enabled;
  call.change = {Kind::Item, nullptr, &found->item()};
  return json(nullptr);
}

CommandResult set_checked(MenuCall& call) {
  auto found = item_of(call);
  if (!found) return found.error();
  auto checked = boolean_argument(call.args, call.name, "checked");
  if (!checked) return checked.error();
  // This sets the mark but leaves the kind alone, so a normal item cannot become a check item
  // here.
  if (found->item().kind != MenuItem::Kind::Check) return Error{std::string(call.name) + ": not a check item"};
  found->item().checked = *checked;
  call.change = {Kind::Item, nullptr, &found->item()};
  return json(nullptr);
}

CommandResult set_accelerator(MenuCall& call) {
  auto found = item_of(call);
  if (!found) return found.error();
  auto accelerator = optional_string_argument(call.args, call.name, "accelerator");
  if (!accelerator) return accelerator.error();
  // Without a value the checks are skipped, and the assignment below clears the shortcut.
  if (*accelerator) {
    if (auto failure = check_menu_text(**accelerator, call.name, "accelerator")) return *failure;
    if (auto parsed = parse_accelerator(**accelerator); !parsed) {
      return argument_error(call.name, "accelerator", parsed.error().message);
    }
  }
  found->item().accelerator = std::move(*accelerator);
  call.change = {Kind::Entry, nullptr, &found->item()};
  return json(nullptr);
}

CommandResult set_icon(MenuCall& call) {
  auto found = item_of(call);
  if (!found) return found.error();
  auto icon = call.args.find("icon");
  if (icon == call.args.end() || icon->is_null()) {
    found->item().icon.reset();
  } else {
    if (!icon->is_number_integer()) return argument_error(call.name, "icon", "expected an image's resource id");
    // Asked before the icon is stored, so a refusal keeps the old one.
    if (auto failure = call.context.use_icon(icon->get<std::int64_t>())) {
      return Error{std::string(call.name) + ": " + failure->message};
    }
    found->item().icon = icon->get<std::int64_t>();
  }
  call.change = {Kind::Entry, nullptr, &found->item()};
  return json(nullptr);
}

constexpr MenuEdit kMenuEdits[] = {
    {"menu.items", list_items},
    {"menu.get", read_item<describe_menu_item>},
    {"menu.append", insert_items<At::End>},
    {"menu.prepend", insert_items<At::Start>},
    {"menu.insert", insert_items<At::Position>},
    {"menu.remove", remove_item},
    {"menu.remove_at", remove_at},
    {"menu.text", read_item<text_of>},
    {"menu.set_text", set_text},
    {"menu.set_icon", set_icon},
    {"menu.is_enabled", read_item<enabled_of>},
    {"menu.set_enabled", set_enabled},
    {"menu.is_checked", read_item<checked_of>},
    {"menu.set_checked", set_checked},
    {"menu.set_accelerator", set_accelerator},
};

}  // namespace

// The span refers to an array with static storage, so it stays valid for the whole run.
std::span<const MenuEdit> menu_edits() { return kMenuEdits; }

Result<MenuModel> new_menu_model(const json& items, std::string_view operation, const MenuEditContext& context) {
  // A null gives an empty menu, which "menu.append" and the like can fill later.
  if (items.is_null()) return MenuModel{};
  // A new menu starts at depth 0, but its items must fit in the room the page has left.
  auto read = read_menu_items(items, operation, MenuPlace{0, room_left(context)});
  if (!read) return read.error();
  if (auto failure = use_icons(context, *read, operation)) return *failure;
  return MenuModel(std::move(*read));
}

}  // namespace shell
