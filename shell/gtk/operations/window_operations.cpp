/*
 * Answers what a page asks about windows, monitors and the pointer, and switches a window between
 * maximized and restored. An operation registered through add_on_window gets its target window
 * already found from the call's arguments; window.list, which has no target, and
 * window.monitor_from_point, which also reads arguments of its own, are added directly. Areas and
 * the pointer are read from GTK in its own pixels and handed on with a scale factor. A window that
 * has no GDK window yet gives an error for its areas and null for its monitor.
 */
#include "shell/gtk/operations/window_operations.h"

#include <functional>
#include <string>

#include "shell/gtk/operations/geometry_json.h"
#include "shell/gtk/window/out_of_sight.h"
#include "shell/gtk/window/shown_state.h"
#include "shell/gtk/window/window_label.h"
#include "shell/operations/operation_args.h"

namespace shell::gtk {
namespace {

using nlohmann::json;
using WindowOperation = std::function<CommandResult(GtkWindow*)>;

// Adds an operation on its target window.
void add_on_window(OperationTable& table, GtkApplication* application, std::string name, WindowOperation operation) {
  table.add(name, [application, name, operation](const json& args, const Caller& caller) -> CommandResult {
    auto window = target_window(application, args, caller, name);
    if (!window) return window.error();
    return operation(*window);
  });
}

// The hint is normal unless a window was given another, such as dialog or utility; those count as
// neither minimizable nor maximizable below.
bool is_normal_window(GtkWindow* window) { return gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_NORMAL; }

// Each of a window's states, by operation name.
const std::pair<const char*, bool (*)(GtkWindow*)> kStates[] = {
    {"window.is_visible", [](GtkWindow* w) -> bool { return window_can_be_seen(w); }},
    {"window.is_focused", [](GtkWindow* w) -> bool { return gtk_window_is_active(w); }},
    {"window.is_enabled", [](GtkWindow* w) -> bool { return gtk_widget_get_sensitive(GTK_WIDGET(w)); }},
    {"window.is_decorated", [](GtkWindow* w) -> bool { return gtk_window_get_decorated(w); }},
    {"window.is_resizable", [](GtkWindow* w) -> bool { return gtk_window_get_resizable(w); }},
    // GTK lets the window manager minimize every normal window; maximizing needs it resizable too.
    {"window.is_minimizable", [](GtkWindow* w) -> bool { return is_normal_window(w); }},
    {"window.is_maximizable", [](GtkWindow* w) -> bool { return is_normal_window(w) && gtk_window_get_resizable(w); }},
    {"window.is_closable", [](GtkWindow* w) -> bool { return gtk_window_get_deletable(w); }},
    {"window.is_minimized", [](GtkWindow* w) -> bool { return shown_state(w) & GDK_WINDOW_STATE_ICONIFIED; }},
    {"window.is_maximized", [](GtkWindow* w) -> bool { return gtk_window_is_maximized(w); }},
    {"window.is_fullscreen", [](GtkWindow* w) -> bool { return shown_state(w) & GDK_WINDOW_STATE_FULLSCREEN; }},
    {"window.is_always_on_top", [](GtkWindow* w) -> bool { return shown_state(w) & GDK_WINDOW_STATE_ABOVE; }},
};

// Dark when the desktop asks applications for a dark theme, or its theme is a dark variant.
std::string theme_of(GtkWindow* window) {
  // g_object_get writes a gboolean, which is an int, so a C++ bool would be too small for it.
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(window)), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &theme_name, nullptr);
  // Adwaita-dark is dark by its name even when the preference is off; plain Adwaita is dark only
  // with the preference.
  const bool dark = prefer_dark || (theme_name && g_str_has_suffix(theme_name, "-dark"));
  // The string is a copy g_object_get made for its caller, freed only once the suffix has been
  // compared.
  g_free(theme_name);
  return dark ? "dark" : "light";
}

// Where the window is on the screen and how big, frame included when `outer`;
// the inner area is the one that shows the page, below the menu bar.
Result<GdkRectangle> area_of(GtkWindow* window, bool outer) {
  // Null until the window is realized, and without it there is no place on the screen to read.
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  WebKitWebView* web_view = web_view_of(window);
  if (!shown || !web_view) return Error{"the window \"" + label_of(window) + "\" is not shown"};
  GdkRectangle area{};
  if (outer) {
    gdk_window_get_frame_extents(shown, &area);
    return area;
  }
  // The inner area starts at the window's origin plus the view's offset in it: origin (100, 50)
  // and a menu bar 30 high give (100, 80).
  gdk_window_get_origin(shown, &area.x, &area.y);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(web_view), GTK_WIDGET(window), 0, 0, &x, &y);
  area.x += x;
  area.y += y;
  area.width = gtk_widget_get_allocated_width(GTK_WIDGET(web_view));
  area.height = gtk_widget_get_allocated_height(GTK_WIDGET(web_view));
  return area;
}

// Ties an area to the part of it to answer; the two choices of each make the four position and
// size operations below.
WindowOperation read_area(bool outer, json (*shape)(const GdkRectangle&, int)) {
  return [outer, shape](GtkWindow* window) -> CommandResult {
    auto area = area_of(window, outer);
    if (!area) return area.error();
    return shape(*area, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  };
}

json monitor_or_null(GdkMonitor* monitor) { return monitor ? monitor_json(monitor) : json(nullptr); }

CommandResult monitor_at_point(GtkWindow* window, const json& args) {
  auto x = number_argument(args, "window.monitor_from_point", "x");
  if (!x) return x.error();
  auto y = number_argument(args, "window.monitor_from_point", "y");
  if (!y) return y.error();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    // GDK gives the geometry in application pixels, while x and y are compared in device pixels,
    // so each monitor is scaled by its own factor: one at 1920, 1280 wide, with scale 2 covers
    // 3840 up to 6400.
    const double left = area.x * scale, top = area.y * scale;
    // The right and bottom edges are excluded, so a point on the border of two monitors side by
    // side falls in the right one. The first match in the display's order answers.
    if (*x >= left && *x < left + area.width * scale && *y >= top && *y < top + area.height * scale) {
      return monitor_json(monitor);
    }
  }
  // A point on no monitor is an answer, not an error.
  return json(nullptr);
}

// Both calls are requests to the window manager, so window.is_maximized may still give the old
// state right after.
void toggle_maximize(GtkWindow* window) {
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

}  // namespace

void add_window_operations(OperationTable& table, GtkApplication* application) {
  table.add("window.list", [application](const json&, const Caller&) -> CommandResult {
    json labels = json::array();
    for (GList* item = gtk_application_get_windows(application); item; item = item->next) {
      // Windows without a label are left out, since pages name windows by label.
      if (std::string label = label_of(item->data); !label.empty()) labels.push_back(label);
    }
    return labels;
  });
  add_on_window(table, application, "window.title", [](GtkWindow* window) -> CommandResult {
    // GTK gives null for a window with no title, and a JSON string cannot be built from that.
    const char* title = gtk_window_get_title(window);
    return json(title ? title : "");
  });
  add_on_window(table, application, "window.theme",
                [](GtkWindow* window) -> CommandResult { return json(theme_of(window)); });
  add_on_window(table, application, "window.inner_position", read_area(false, position_json));
  add_on_window(table, application, "window.outer_position", read_area(true, position_json));
  add_on_window(table, application, "window.inner_size", read_area(false, size_json));
  add_on_window(table, application, "window.outer_size", read_area(true, size_json));
  add_on_window(table, application, "window.scale_factor", [](GtkWindow* window) -> CommandResult {
    // GTK's factor is a whole number; the cast makes it a floating-point number in the JSON.
    return json(static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window))));
  });
  for (const auto& [name, state] : kStates) {
    add_on_window(table, application, name,
                  [state](GtkWindow* window) -> CommandResult { return json(state(window)); });
  }
  add_on_window(table, application, "window.current_monitor", [](GtkWindow* window) -> CommandResult {
    GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
    if (!shown) return json(nullptr);
    return monitor_or_null(gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window)), shown));
  });
  add_on_window(table, application, "window.primary_monitor", [](GtkWindow* window) -> CommandResult {
    // A display may have no primary monitor; the answer is then null.
    return monitor_or_null(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(window))));
  });
  add_on_window(table, application, "window.available_monitors", [](GtkWindow* window) -> CommandResult {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    json monitors = json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return monitors;
  });
  table.add("window.monitor_from_point", [application](const json& args, const Caller& caller) -> CommandResult {
    auto window = target_window(application, args, caller, "window.monitor_from_point");
    if (!window) return window.error();
    return monitor_at_point(*window, args);
  });
  add_on_window(table, application, "window.cursor_position", [](GtkWindow* window) -> CommandResult {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The pointer's screen position, in the scale of the monitor under it.
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    // Just the position is wanted, so the size is 0; with no monitor found the scale is taken as
    // 1.
    return position_json({x, y, 0, 0}, monitor ? gdk_monitor_get_scale_factor(monitor) : 1);
  });
  add_on_window(table, application, "window.toggle_maximize", [](GtkWindow* window) -> CommandResult {
    toggle_maximize(window);
    return json(nullptr);
  });
}

}  // namespace shell::gtk
