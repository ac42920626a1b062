/*
 * Lets a page list the application's web views and read where one lies in its window and how big
 * it is. A view is found by its label among the application's windows, its area is read from GTK,
 * and a shape function turns that area and the scale factor into the JSON answer. Nothing is kept
 * between calls, so each answer is the layout of the moment.
 */
#include "shell/gtk/operations/webview_operations.h"

#include "shell/gtk/operations/geometry_json.h"
#include "shell/gtk/window/window_label.h"
#include "shell/operations/operation_args.h"

namespace shell::gtk {
namespace {

using nlohmann::json;

// The web view named by the argument "label", the caller's own by default.
Result<WebKitWebView*> target_web_view(GtkApplication* application, const json& args, const Caller& caller,
                                       std::string_view operation) {
  auto label = optional_string_argument(args, operation, "label");
  if (!label) return label.error();
  const std::string wanted = label->value_or(caller.webview_label);
  for (GList* item = gtk_application_get_windows(application); item; item = item->next) {
    WebKitWebView* web_view = web_view_of(GTK_WINDOW(item->data));
    if (web_view && label_of(web_view) == wanted) return web_view;
  }
  return Error{"no web view labelled \"" + wanted + "\""};
}

// Its area within its window, below the menu bar.
GdkRectangle area_in_window(WebKitWebView* web_view) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(web_view));
  GdkRectangle area{0, 0, gtk_widget_get_allocated_width(GTK_WIDGET(web_view)),
                    gtk_widget_get_allocated_height(GTK_WIDGET(web_view))};
  // Turns the view's corner into window coordinates: under a menu bar 30 high, y becomes 30.
  // Before the widgets are realized GTK stores nothing, and the zeros above stand.
  gtk_widget_translate_coordinates(GTK_WIDGET(web_view), window, 0, 0, &area.x, &area.y);
  return area;
}

// `shape` gets the whole area and picks its part, the position or the size, so one lookup serves
// both.
void add_on_web_view(OperationTable& table, GtkApplication* application, std::string name,
                     json (*shape)(const GdkRectangle&, int)) {
  table.add(name, [application, name, shape](const json& args, const Caller& caller) -> CommandResult {
    auto web_view = target_web_view(application, args, caller, name);
    if (!web_view) return web_view.error();
    return shape(area_in_window(*web_view), gtk_widget_get_scale_factor(GTK_WIDGET(*web_view)));
  });
}

}  // namespace

void add_webview_operations(OperationTable& table, GtkApplication* application) {
  table.add("webview.list", [application](const json&, const Caller&) -> CommandResult {
    json web_views = json::array();
    for (GList* item = gtk_application_get_windows(application); item; item = item->next) {
      // Windows without a web view are left out.
      if (WebKitWebView* web_view = web_view_of(GTK_WINDOW(item->data))) {
        web_views.push_back({{"label", label_of(web_view)}, {"window_label", label_of(item->data)}});
      }
    }
    return web_views;
  });
  add_on_web_view(table, application, "webview.position", position_json);
  add_on_web_view(table, application, "webview.size", size_json);
}

}  // namespace shell::gtk
