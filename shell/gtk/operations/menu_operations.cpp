#include "shell/gtk/operations/menu_operations.h"

#include "shell/bridge/bridge_messages.h"
#include "shell/gtk/operations/image_operations.h"
#include "shell/gtk/page_menu.h"
#include "shell/gtk/window_label.h"
#include "shell/operations/operation_args.h"

namespace shell::gtk {
namespace {

using nlohmann::json;

// What each menu operation works with: its name, the caller's menu and arguments.
struct MenuCall {
  std::string_view name;
  PageMenu& menu;
  const json& args;
  const Caller& caller;
};

// The item named by "id", with the menu it is in and its place there.
struct Found {
  std::vector<MenuItem>* items;
  std::size_t index;
  MenuItem& item() { return (*items)[index]; }
};

std::optional<Found> find_item(std::vector<MenuItem>& items, const std::string& id) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].id == id) return Found{&items, i};
    if (auto found = find_item(items[i].items, id)) return found;
  }
  return std::nullopt;
}

Result<Found> item_of(MenuCall& call) {
  auto id = string_argument(call.args, call.name, "id");
  if (!id) return id.error();
  if (auto found = find_item(call.menu.items(), *id)) return *found;
  return Error{std::string(call.name) + ": no item \"" + *id + "\" in the menu"};
}

// The menu's own items, or those of its submenu named by "id" when one is given.
Result<std::vector<MenuItem>*> items_of(MenuCall& call) {
  auto id = optional_string_argument(call.args, call.name, "id");
  if (!id) return id.error();
  if (!*id) return &call.menu.items();
  auto found = find_item(call.menu.items(), **id);
  if (!found) return Error{std::string(call.name) + ": no item \"" + **id + "\" in the menu"};
  if (found->item().kind != MenuItem::Kind::Submenu) {
    return Error{std::string(call.name) + ": the item \"" + **id + "\" is not a submenu"};
  }
  return &found->item().items;
}

// The icons the items name: images of the caller's, which the menu keeps.
Status keep_icons(ResourceTable& resources, const Caller& caller, PageMenu& menu, const std::vector<MenuItem>& items,
                  std::string_view operation) {
  for (const auto& item : items) {
    if (item.icon) {
      auto image = resources.find<Image>(caller.webview_label, *item.icon, "an image");
      if (!image) return Error{std::string(operation) + ": icon: " + image.error().message};
      menu.keep_icon(*item.icon, (*image)->pixbuf());
    }
    if (auto failure = keep_icons(resources, caller, menu, item.items, operation)) return failure;
  }
  return std::nullopt;
}

// The items of "items" (an array) or "item" (one).
Result<std::vector<MenuItem>> new_items(ResourceTable& resources, MenuCall& call) {
  Result<std::vector<MenuItem>> items = std::vector<MenuItem>{};
  if (auto one = call.args.find("item"); one != call.args.end() && !call.args.contains("items")) {
    items = read_menu_items(json::array({*one}), call.name, "item");
  } else if (auto many = call.args.find("items"); many != call.args.end() && !many->is_null()) {
    items = read_menu_items(*many, call.name);
  }
  if (!items) return items;
  if (auto failure = keep_icons(resources, call.caller, call.menu, *items, call.name)) return *failure;
  return items;
}

Result<std::size_t> position_in(MenuCall& call, const std::vector<MenuItem>& items, bool may_be_end) {
  auto position = integer_argument(call.args, call.name, "position");
  if (!position) return position.error();
  const auto last = static_cast<std::int64_t>(items.size()) - (may_be_end ? 0 : 1);
  if (*position < 0 || *position > last) {
    return argument_error(call.name, "position", "expected 0 to " + std::to_string(last));
  }
  return static_cast<std::size_t>(*position);
}

using MenuOperation = std::function<CommandResult(MenuCall&)>;

struct Context {
  ResourceTable& resources;
  GtkApplication* application;
  MenuEmitter emit;
};

// An operation on the caller's menu "rid"; when it `changes` the menu, what shows it follows.
void add_on_menu(OperationTable& table, const Context& context, std::string name, bool changes,
                 MenuOperation operation) {
  table.add(name, [context, name, changes, operation](const json& args, const Caller& caller) -> CommandResult {
    auto id = integer_argument(args, name, "rid");
    if (!id) return id.error();
    auto menu = context.resources.find<PageMenu>(caller.webview_label, *id, "a menu");
    if (!menu) return menu.error();
    MenuCall call{name, **menu, args, caller};
    CommandResult result = operation(call);
    if (result && changes) (*menu)->changed();
    return result;
  });
}

CommandResult make_menu(const Context& context, const Caller& caller, const json& items, std::string_view operation) {
  GtkWindow* window = find_window(context.application, caller.window_label);
  if (!window) return Error{std::string(operation) + ": the page has no window"};
  auto read = read_menu_items(items, operation);
  if (!read) return read.error();
  auto menu = std::make_unique<PageMenu>(
      context.application, window,
      [emit = context.emit, label = caller.webview_label](const std::optional<std::string>& id) {
        emit(label, to_json_text(json{{"id", id ? json(*id) : json(nullptr)}}));
      });
  if (auto failure = keep_icons(context.resources, caller, *menu, *read, operation)) return *failure;
  menu->items() = std::move(*read);
  menu->changed();
  auto id = context.resources.add(caller.webview_label, std::move(menu));
  if (!id) return id.error();
  return json(*id);
}

// A menu like the program's own, made of the items pages may use.
json default_menu_items() {
  auto items = [](std::initializer_list<const char*> names) {
    json list = json::array();
    for (const char* name : names) list.push_back({{"item", name}});
    return list;
  };
  return json::array({
      {{"text", g_get_application_name()}, {"items", items({"About", "Separator", "Quit"})}},
      {{"text", "File"}, {"items", items({"CloseWindow"})}},
      {{"text", "Edit"}, {"items", items({"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "SelectAll"})}},
      {{"text", "View"}, {"items", items({"Fullscreen"})}},
      {{"text", "Window"}, {"items", items({"Minimize", "Maximize", "Separator", "CloseWindow"})}},
  });
}

CommandResult insert_items(Context context, MenuCall& call, std::optional<bool> at_end) {
  auto container = items_of(call);
  if (!container) return container.error();
  std::size_t position = 0;
  if (at_end) {
    position = *at_end ? (*container)->size() : 0;
  } else {
    auto at = position_in(call, **container, true);
    if (!at) return at.error();
    position = *at;
  }
  auto items = new_items(context.resources, call);
  if (!items) return items.error();
  (*container)
      ->insert((*container)->begin() + static_cast<std::ptrdiff_t>(position), std::make_move_iterator(items->begin()),
               std::make_move_iterator(items->end()));
  return json(nullptr);
}

// The item named by "id": only the page's own items have one, never a separator or a predefined item.
Result<MenuItem*> text_item(MenuCall& call) {
  auto found = item_of(call);
  if (!found) return found.error();
  return &found->item();
}

template <typename Read>
MenuOperation read_item(Read read) {
  return [read](MenuCall& call) -> CommandResult {
    auto item = text_item(call);
    if (!item) return item.error();
    return read(**item);
  };
}

CommandResult set_checked(MenuCall& call) {
  auto item = text_item(call);
  if (!item) return item.error();
  auto checked = boolean_argument(call.args, call.name, "checked");
  if (!checked) return checked.error();
  if ((*item)->kind != MenuItem::Kind::Check) return Error{std::string(call.name) + ": not a check item"};
  (*item)->checked = *checked;
  return json(nullptr);
}

CommandResult set_enabled(MenuCall& call) {
  auto item = text_item(call);
  if (!item) return item.error();
  auto enabled = boolean_argument(call.args, call.name, "enabled");
  if (!enabled) return enabled.error();
  (*item)->enabled = *enabled;
  return json(nullptr);
}

CommandResult set_accelerator(MenuCall& call) {
  auto item = text_item(call);
  if (!item) return item.error();
  auto accelerator = optional_string_argument(call.args, call.name, "accelerator");
  if (!accelerator) return accelerator.error();
  if (*accelerator) {
    if (auto parsed = parse_accelerator(**accelerator); !parsed) {
      return argument_error(call.name, "accelerator", parsed.error().message);
    }
  }
  (*item)->accelerator = *accelerator;
  return json(nullptr);
}

CommandResult set_icon(const Context& context, MenuCall& call) {
  auto item = text_item(call);
  if (!item) return item.error();
  auto icon = call.args.find("icon");
  if (icon == call.args.end() || icon->is_null()) {
    (*item)->icon.reset();
    return json(nullptr);
  }
  if (!icon->is_number_integer()) return argument_error(call.name, "icon", "expected an image's resource id");
  auto image = context.resources.find<Image>(call.caller.webview_label, icon->get<std::int64_t>(), "an image");
  if (!image) return image.error();
  call.menu.keep_icon(icon->get<std::int64_t>(), (*image)->pixbuf());
  (*item)->icon = icon->get<std::int64_t>();
  return json(nullptr);
}

CommandResult pop_up(const Context& context, MenuCall& call) {
  GtkWindow* window = find_window(context.application, call.caller.window_label);
  if (!window) return Error{std::string(call.name) + ": the page has no window"};
  std::optional<GdkPoint> point;
  if (call.args.contains("x") || call.args.contains("y")) {
    auto x = number_argument(call.args, call.name, "x");
    if (!x) return x.error();
    auto y = number_argument(call.args, call.name, "y");
    if (!y) return y.error();
    point = GdkPoint{static_cast<int>(*x), static_cast<int>(*y)};
  }
  call.menu.pop_up(GTK_WIDGET(web_view_of(window)), point);
  return json(nullptr);
}

CommandResult show_in_bars(const Context& context, MenuCall& call, bool every_window) {
  std::vector<GtkWindow*> windows;
  if (every_window) {
    for (GList* item = gtk_application_get_windows(context.application); item; item = item->next) {
      if (!label_of(item->data).empty()) windows.push_back(GTK_WINDOW(item->data));
    }
  } else {
    auto window = target_window(context.application, call.args, call.caller, call.name);
    if (!window) return window.error();
    windows.push_back(*window);
  }
  for (GtkWindow* window : windows) {
    if (auto failure = call.menu.show_in_bar(window)) return Error{std::string(call.name) + ": " + failure->message};
  }
  return json(nullptr);
}

}  // namespace

void add_menu_operations(OperationTable& table, ResourceTable& resources, GtkApplication* application,
                         MenuEmitter emit) {
  const Context context{resources, application, std::move(emit)};
  table.add("menu.new", [context](const json& args, const Caller& caller) -> CommandResult {
    auto items = args.find("items");
    return make_menu(context, caller, items == args.end() || items->is_null() ? json::array() : *items, "menu.new");
  });
  table.add("menu.create_default", [context](const json&, const Caller& caller) {
    return make_menu(context, caller, default_menu_items(), "menu.create_default");
  });
  add_on_menu(table, context, "menu.items", false, [](MenuCall& call) -> CommandResult {
    auto items = items_of(call);
    if (!items) return items.error();
    json described = json::array();
    for (const auto& item : **items) described.push_back(describe_menu_item(item));
    return described;
  });
  add_on_menu(table, context, "menu.get", false, read_item([](MenuItem& item) { return describe_menu_item(item); }));
  add_on_menu(table, context, "menu.append", true,
              [context](MenuCall& call) { return insert_items(context, call, true); });
  add_on_menu(table, context, "menu.prepend", true,
              [context](MenuCall& call) { return insert_items(context, call, false); });
  add_on_menu(table, context, "menu.insert", true,
              [context](MenuCall& call) { return insert_items(context, call, std::nullopt); });
  add_on_menu(table, context, "menu.remove", true, [](MenuCall& call) -> CommandResult {
    auto found = item_of(call);
    if (!found) return found.error();
    found->items->erase(found->items->begin() + static_cast<std::ptrdiff_t>(found->index));
    return json(nullptr);
  });
  add_on_menu(table, context, "menu.remove_at", true, [](MenuCall& call) -> CommandResult {
    auto items = items_of(call);
    if (!items) return items.error();
    auto position = position_in(call, **items, false);
    if (!position) return position.error();
    (*items)->erase((*items)->begin() + static_cast<std::ptrdiff_t>(*position));
    return json(nullptr);
  });
  add_on_menu(table, context, "menu.text", false, read_item([](MenuItem& item) { return json(item.text); }));
  add_on_menu(table, context, "menu.set_text", true, [](MenuCall& call) -> CommandResult {
    auto item = text_item(call);
    if (!item) return item.error();
    auto text = string_argument(call.args, call.name, "text");
    if (!text) return text.error();
    (*item)->text = std::move(*text);
    return json(nullptr);
  });
  add_on_menu(table, context, "menu.set_icon", true, [context](MenuCall& call) { return set_icon(context, call); });
  add_on_menu(table, context, "menu.is_enabled", false, read_item([](MenuItem& item) { return json(item.enabled); }));
  add_on_menu(table, context, "menu.set_enabled", true, set_enabled);
  add_on_menu(table, context, "menu.is_checked", false, read_item([](MenuItem& item) { return json(item.checked); }));
  add_on_menu(table, context, "menu.set_checked", true, set_checked);
  add_on_menu(table, context, "menu.set_accelerator", true, set_accelerator);
  add_on_menu(table, context, "menu.popup", false, [context](MenuCall& call) { return pop_up(context, call); });
  add_on_menu(table, context, "menu.set_as_window_menu", false,
              [context](MenuCall& call) { return show_in_bars(context, call, false); });
  add_on_menu(table, context, "menu.set_as_app_menu", false,
              [context](MenuCall& call) { return show_in_bars(context, call, true); });
  // Menu roles of another platform.
  for (const char* name : {"menu.set_as_help_menu", "menu.set_as_window_list_menu"}) {
    table.add(name, [name](const json&, const Caller&) -> CommandResult {
      return Error{std::string(name) + " is not available on this platform"};
    });
  }
}

}  // namespace shell::gtk
