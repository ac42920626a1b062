#include "shell/gtk/operations/menu_operations.h"

#include <cmath>

#include "shell/bridge/bridge_messages.h"
#include "shell/gtk/menus/page_menu.h"
#include "shell/gtk/operations/image_operations.h"
#include "shell/gtk/window/user_input.h"
#include "shell/gtk/window/window_label.h"
#include "shell/operations/menu_edits.h"
#include "shell/operations/operation_args.h"

namespace shell::gtk {
namespace {

using nlohmann::json;

// As browsers allow a pop-up: only soon after the user's click or key press.
constexpr double kPopupAfterInputSeconds = 5;

struct Context {
  ResourceTable& resources;
  GtkApplication* application;
  MenuEmitter emit;
};

// What an edit of a menu of the caller's page may use: the count of the
// page's menu items, and its images as icons, which `menu` keeps.
MenuEditContext edit_context(const Context& context, const Caller& caller, PageMenu& menu) {
  std::size_t page_items = 0;
  context.resources.for_each<PageMenu>(caller, [&](PageMenu& each) { page_items += each.menu().size(); });
  return MenuEditContext{page_items,
                         [&resources = context.resources, owner = caller, &menu](std::int64_t id) -> Status {
                           auto image = resources.find<Image>(owner, id, "an image");
                           if (!image) return image.error();
                           menu.keep_icon(id, (*image)->pixbuf());
                           return std::nullopt;
                         }};
}

using MenuOperation = std::function<CommandResult(PageMenu& menu, const json& args, const Caller& caller)>;

// An operation on the caller's menu "rid".
void add_on_menu(OperationTable& table, const Context& context, std::string name, MenuOperation operation) {
  table.add(name, [context, name, operation](const json& args, const Caller& caller) -> CommandResult {
    auto id = integer_argument(args, name, "rid");
    if (!id) return id.error();
    auto menu = context.resources.find<PageMenu>(caller, *id, "a menu");
    if (!menu) return menu.error();
    return operation(**menu, args, caller);
  });
}

// An edit of the menu, which what shows the menu then follows.
void add_edit(OperationTable& table, const Context& context, const MenuEdit& edit) {
  add_on_menu(table, context, std::string(edit.name),
              [context, edit](PageMenu& menu, const json& args, const Caller& caller) {
                const MenuEditContext edit_with = edit_context(context, caller, menu);
                MenuCall call{edit.name, menu.menu(), args, edit_with};
                CommandResult result = edit.run(call);
                if (call.change.kind == MenuChange::Kind::List) menu.list_changed(*call.change.list);
                if (call.change.kind == MenuChange::Kind::Item) menu.item_changed(*call.change.item);
                menu.drop_unshown_icons();
                return result;
              });
}

CommandResult make_menu(const Context& context, const Caller& caller, const json& items, std::string_view operation) {
  GtkWindow* window = find_window(context.application, caller.window_label);
  if (!window) return Error{std::string(operation) + ": the page has no window"};
  auto page_menu = std::make_unique<PageMenu>(
      context.application, window,
      [emit = context.emit, label = caller.webview_label](const std::optional<std::string>& id) {
        emit(label, to_json_text(json{{"id", id ? json(*id) : json(nullptr)}}));
      });
  auto model = new_menu_model(items, operation, edit_context(context, caller, *page_menu));
  if (!model) return model.error();
  page_menu->menu() = std::move(*model);
  page_menu->changed();
  auto id = context.resources.add(caller, std::move(page_menu));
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

// A coordinate of the page, in its CSS pixels, from 0 up to `extent`.
Result<double> page_coordinate(const json& args, std::string_view operation, const char* name, double extent) {
  auto value = number_argument(args, operation, name);
  if (!value) return value.error();
  if (!std::isfinite(*value) || *value < 0 || *value > extent) {
    return argument_error(operation, name, "expected a number from 0 to " + std::to_string(std::lround(extent)));
  }
  return *value;
}

CommandResult pop_up(const Context& context, PageMenu& menu, const json& args, const Caller& caller) {
  constexpr std::string_view kName = "menu.popup";
  GtkWindow* window = find_window(context.application, caller.window_label);
  if (!window) return Error{std::string(kName) + ": the page has no window"};
  GtkWidget* view = GTK_WIDGET(web_view_of(window));
  if (!user_input_within(view, kPopupAfterInputSeconds)) {
    return Error{std::string(kName) + ": a menu pops up only within " +
                 std::to_string(static_cast<int>(kPopupAfterInputSeconds)) + " s of the user's click or key press"};
  }
  std::optional<GdkPoint> point;
  if (args.contains("x") || args.contains("y")) {
    // The page's CSS pixels are the view's own times the zoom.
    const double zoom = webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view));
    auto x = page_coordinate(args, kName, "x", gtk_widget_get_allocated_width(view) / zoom);
    if (!x) return x.error();
    auto y = page_coordinate(args, kName, "y", gtk_widget_get_allocated_height(view) / zoom);
    if (!y) return y.error();
    point = GdkPoint{static_cast<int>(std::lround(*x * zoom)), static_cast<int>(std::lround(*y * zoom))};
  }
  menu.pop_up(view, point);
  return json(nullptr);
}

CommandResult show_in_bars(const Context& context, PageMenu& menu, const json& args, const Caller& caller,
                           std::string_view name, bool every_window) {
  std::vector<GtkWindow*> windows;
  if (every_window) {
    for (GList* item = gtk_application_get_windows(context.application); item; item = item->next) {
      if (!label_of(item->data).empty()) windows.push_back(GTK_WINDOW(item->data));
    }
  } else {
    auto window = target_window(context.application, args, caller, name);
    if (!window) return window.error();
    windows.push_back(*window);
  }
  for (GtkWindow* window : windows) {
    if (auto failure = menu.show_in_bar(window)) return Error{std::string(name) + ": " + failure->message};
  }
  return json(nullptr);
}

}  // namespace

void add_menu_operations(OperationTable& table, ResourceTable& resources, GtkApplication* application,
                         MenuEmitter emit) {
  const Context context{resources, application, std::move(emit)};
  table.add("menu.new", [context](const json& args, const Caller& caller) -> CommandResult {
    auto items = args.find("items");
    return make_menu(context, caller, items == args.end() ? json(nullptr) : *items, "menu.new");
  });
  table.add("menu.create_default", [context](const json&, const Caller& caller) {
    return make_menu(context, caller, default_menu_items(), "menu.create_default");
  });
  for (const MenuEdit& edit : menu_edits()) add_edit(table, context, edit);
  add_on_menu(table, context, "menu.popup", [context](PageMenu& menu, const json& args, const Caller& caller) {
    return pop_up(context, menu, args, caller);
  });
  add_on_menu(table, context, "menu.set_as_window_menu",
              [context](PageMenu& menu, const json& args, const Caller& caller) {
                return show_in_bars(context, menu, args, caller, "menu.set_as_window_menu", false);
              });
  add_on_menu(table, context, "menu.set_as_app_menu",
              [context](PageMenu& menu, const json& args, const Caller& caller) {
                return show_in_bars(context, menu, args, caller, "menu.set_as_app_menu", true);
              });
  // Menu roles of another platform.
  for (const char* name : {"menu.set_as_help_menu", "menu.set_as_window_list_menu"}) {
    table.add(name, [name](const json&, const Caller&) -> CommandResult {
      return Error{std::string(name) + " is not available on this platform"};
    });
  }
}

}  // namespace shell::gtk
