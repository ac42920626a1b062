/*
 * Registers the operations by which a page makes menus, edits them, pops them up and puts them in
 * menu bars. A call on an existing menu notes the images it names as it arrives, then runs at once
 * or waits its turn in the MenuCalls these operations share, and looks the menu up again by id
 * when it runs. A new menu waits in a queue of its own and enters the resource table only once its
 * items are built. An edit reports what it changed, and the menu is refreshed from that report.
 */
#include "shell/gtk/operations/menu_operations.h"

#include <cmath>

#include "shell/bridge/bridge_messages.h"
#include "shell/gtk/menus/page_menu.h"
#include "shell/gtk/operations/image_operations.h"
#include "shell/gtk/operations/menu_calls.h"
#include "shell/gtk/window/user_input.h"
#include "shell/gtk/window/window_label.h"
#include "shell/operations/menu_edits.h"
#include "shell/operations/operation_args.h"

namespace shell::gtk {
namespace {

using nlohmann::json;

// As browsers allow a pop-up: only soon after the user's click or key press,
// one for each press.
constexpr double kPopupAfterInputSeconds = 5;

// Copied into the closures of the operations, so that the copies share one budget and keep alive
// one MenuCalls, which its own icon callbacks hold only weakly. The table and the application are
// just referred to and must outlive the operations.
struct Context {
  ResourceTable& resources;
  GtkApplication* application;
  MenuEmitter emit;
  std::shared_ptr<ImageBudget> budget;
  std::shared_ptr<MenuCalls> calls;
};

// What an edit of a menu of the caller's page may use: the count of the
// page's menu items, and its images as icons, which `menu` keeps made its
// icon size: those `icons` made off the main loop for the call, or, for an
// image the call did not name as it arrived, made now.
MenuEditContext edit_context(const Context& context, const Caller& caller, PageMenu& menu, CallIcons& icons) {
  // Counted once, before the edit, over the menus in the resource table. A menu still being made
  // is not there yet, so its own items are not in this number.
  std::size_t page_items = 0;
  context.resources.for_each<PageMenu>(caller, [&](PageMenu& each) { page_items += each.menu().size(); });
  // This holds `context`, `menu` and `icons` by reference, so the edit context must not outlive
  // the call it is made for.
  return MenuEditContext{page_items, [&context, caller, &menu, &icons](std::int64_t id) -> Status {
                           auto image = context.resources.find<Image>(caller, id, "an image");
                           auto held = icons.images.find(id);
                           // An image the page closed after sending the call is gone from the
                           // table but still held in `icons`; the id is refused only when neither
                           // has it.
                           if (!image && held == icons.images.end()) return image.error();
                           if (menu.has_icon(id)) return std::nullopt;
                           MenuIcon icon;
                           if (auto made = icons.made.find(id); made != icons.made.end()) {
                             icon = std::move(made->second);
                             icons.made.erase(made);
                           } else {
                             icon = make_menu_icon(image ? (*image)->pixbuf() : held->second.get(), menu.icon_pixels());
                           }
                           if (!icon.icon) return Error{"the image could not be made an icon"};
                           auto charge = context.budget->count(caller, icon.bytes);
                           menu.keep_icon(id, std::move(icon), std::move(charge));
                           return std::nullopt;
                         }};
}

using MenuOperation =
    std::function<CommandResult(PageMenu& menu, const json& args, const Caller& caller, CallIcons& icons)>;

// An operation on the caller's menu "rid", in its turn among the calls on that menu.
void add_on_menu(OperationTable& table, const Context& context, std::string name, MenuOperation operation) {
  table.add_later(name, [context, name, operation](const json& args, const Caller& caller, Respond respond) {
    auto id = integer_argument(args, name, "rid");
    if (!id) return respond(id.error());
    auto icons = icons_named(context.resources, args, caller);
    // Runs at the call's turn, which may come well after it arrived, so it captures the id and not
    // the menu: a menu closed meanwhile is answered with an error.
    const auto run = [context, operation, caller, rid = *id, icons](const json& args, const Respond& respond) {
      auto menu = context.resources.find<PageMenu>(caller, rid, "a menu");
      if (!menu) return respond(menu.error());
      respond(operation(**menu, args, caller, *icons));
    };
    // Both conditions count. With a call waiting on menu 7, a call without icons still queues
    // behind it to keep the page's order; with none waiting, a call that names an image queues
    // until its icon is made.
    if (context.calls->idle(*id) && icons->images.empty()) return run(args, respond);
    context.calls->add(*id, MenuCalls::Call{icons,
                                            [context, caller, rid = *id]() -> PageMenu* {
                                              auto menu = context.resources.find<PageMenu>(caller, rid, "a menu");
                                              return menu ? *menu : nullptr;
                                            },
                                            [run, args, respond = std::move(respond)] { run(args, respond); }});
  });
}

// An edit of the menu, which what shows the menu then follows.
void add_edit(OperationTable& table, const Context& context, const MenuEdit& edit) {
  add_on_menu(table, context, std::string(edit.name),
              [context, edit](PageMenu& menu, const json& args, const Caller& caller, CallIcons& icons) {
                const MenuEditContext edit_with = edit_context(context, caller, menu, icons);
                MenuCall call{edit.name, menu.menu(), args, edit_with};
                CommandResult result = edit.run(call);
                // The change is read even if the result is an error. An edit that reports List
                // must have set `change.list`, and one that reports Entry or Item `change.item`,
                // since they are dereferenced here.
                switch (call.change.kind) {
                  case MenuChange::Kind::List: menu.list_changed(*call.change.list); break;
                  case MenuChange::Kind::Entry: menu.entry_changed(*call.change.item); break;
                  case MenuChange::Kind::Item: menu.item_changed(*call.change.item); break;
                  case MenuChange::Kind::Nothing: break;
                }
                // Comes after the refresh, and after refused edits too, which may have kept icons
                // for items that were never added.
                menu.drop_unshown_icons();
                return result;
              });
}

// Builds the whole model before the menu takes it. `page_menu` is owned here, so refused items end
// it on return, with the icons it kept; success moves it into the resource table, and its id there
// is the answer.
CommandResult make_menu(const Context& context, const Caller& caller, std::unique_ptr<PageMenu> page_menu,
                        const json& items, std::string_view operation, CallIcons& icons) {
  auto model = new_menu_model(items, operation, edit_context(context, caller, *page_menu, icons));
  if (!model) return model.error();
  page_menu->menu() = std::move(*model);
  page_menu->changed();
  auto id = context.resources.add(caller, std::move(page_menu));
  if (!id) return id.error();
  return json(*id);
}

// A new menu of `items`, answered once the icons they show are made.
void new_menu(const Context& context, const Caller& caller, json items, std::string_view operation, Respond respond) {
  GtkWindow* window = find_window(context.application, caller.window_label);
  if (!window) return respond(Error{std::string(operation) + ": the page has no window"});
  // Made first, so that its icons are made its size.
  auto page_menu = std::make_shared<std::unique_ptr<PageMenu>>(std::make_unique<PageMenu>(
      context.application, window,
      [emit = context.emit, label = caller.webview_label](const std::optional<std::string>& id) {
        // The id "open" sends {"id":"open"}, and no id sends {"id":null}.
        emit(label, to_json_text(json{{"id", id ? json(*id) : json(nullptr)}}));
      }));
  auto icons = icons_named(context.resources, items, caller);
  // There is no idle check as in add_on_menu: the page has no id for this menu yet, so no call can
  // be waiting on it.
  if (icons->images.empty())
    return respond(make_menu(context, caller, std::move(*page_menu), items, operation, *icons));
  // new_key gives -1, then -2 and so on, so each new menu has a queue to itself and delays no
  // other call. The closures share `page_menu` because std::function must be copyable and a
  // unique_ptr is not; the last one moves the menu out, after its icons were made.
  context.calls->add(
      context.calls->new_key(),
      MenuCalls::Call{
          icons, [page_menu] { return page_menu->get(); },
          [context, caller, page_menu, items = std::move(items), operation, icons, respond = std::move(respond)] {
            respond(make_menu(context, caller, std::move(*page_menu), items, operation, *icons));
          }});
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
  // NaN is false in both comparisons, so the finite check is what refuses it. Both ends are
  // allowed: 0 and `extent` itself pass.
  if (!std::isfinite(*value) || *value < 0 || *value > extent) {
    return argument_error(operation, name, "expected a number from 0 to " + std::to_string(std::lround(extent)));
  }
  return *value;
}

// Checks in order the window, the recent input and the coordinates, and uses up the press only
// when all have passed. Without x and y the menu gets no point.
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
    // The widget's size divided by the zoom is the page's: a view 1200 wide at zoom 1.5 takes x up
    // to 800, and x 100 becomes 150 in the view.
    auto x = page_coordinate(args, kName, "x", gtk_widget_get_allocated_width(view) / zoom);
    if (!x) return x.error();
    auto y = page_coordinate(args, kName, "y", gtk_widget_get_allocated_height(view) / zoom);
    if (!y) return y.error();
    point = GdkPoint{static_cast<int>(std::lround(*x * zoom)), static_cast<int>(std::lround(*y * zoom))};
  }
  // A refused call leaves the press for the next.
  use_user_input(view);
  menu.pop_up(view, point);
  return json(nullptr);
}

// With `every_window` the arguments are not looked at: the menu goes to each window that has a
// label. Otherwise they choose a single target.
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
  // Stops at the first failure; nothing is undone here for the windows already given the menu.
  for (GtkWindow* window : windows) {
    if (auto failure = menu.show_in_bar(window)) return Error{std::string(name) + ": " + failure->message};
  }
  return json(nullptr);
}

}  // namespace

void add_menu_operations(OperationTable& table, ResourceTable& resources, GtkApplication* application,
                         std::shared_ptr<ImageBudget> budget, MenuEmitter emit) {
  const Context context{resources, application, std::move(emit), std::move(budget), std::make_shared<MenuCalls>()};
  table.add_later("menu.new", [context](const json& args, const Caller& caller, Respond respond) {
    auto items = args.find("items");
    new_menu(context, caller, items == args.end() ? json(nullptr) : *items, "menu.new", std::move(respond));
  });
  table.add_later("menu.create_default", [context](const json&, const Caller& caller, Respond respond) {
    new_menu(context, caller, default_menu_items(), "menu.create_default", std::move(respond));
  });
  for (const MenuEdit& edit : menu_edits()) add_edit(table, context, edit);
  add_on_menu(table, context, "menu.popup",
              [context](PageMenu& menu, const json& args, const Caller& caller, CallIcons&) {
                return pop_up(context, menu, args, caller);
              });
  add_on_menu(table, context, "menu.set_as_window_menu",
              [context](PageMenu& menu, const json& args, const Caller& caller, CallIcons&) {
                return show_in_bars(context, menu, args, caller, "menu.set_as_window_menu", false);
              });
  add_on_menu(table, context, "menu.set_as_app_menu",
              [context](PageMenu& menu, const json& args, const Caller& caller, CallIcons&) {
                return show_in_bars(context, menu, args, caller, "menu.set_as_app_menu", true);
              });
  // Menu roles of another platform.
  for (const char* name : {"menu.set_as_help_menu", "menu.set_as_window_list_menu"}) {
    // Added with plain `add`, as the answer needs no menu and no turn in a queue. `name` points to
    // a string literal, so the copied pointer stays valid.
    table.add(name, [name](const json&, const Caller&) -> CommandResult {
      return Error{std::string(name) + " is not available on this platform"};
    });
  }
}

}  // namespace shell::gtk
