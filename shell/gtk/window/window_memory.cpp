#include "shell/gtk/window/window_memory.h"

#include <optional>
#include <utility>
#include <vector>

#include "shell/gtk/window/page_zoom.h"
#include "shell/gtk/window/shown_state.h"
#include "shell/window_state.h"

// Last: the X11 headers it brings define macros such as Status.
#include <gdk/gdkx.h>

namespace shell::gtk {
namespace {

// At most one write a second: a crash loses no more than the last second.
constexpr guint kSettleMilliseconds = 1000;
constexpr GdkWindowState kNotNormal =
    static_cast<GdkWindowState>(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED);

bool places_windows_itself() { return !GDK_IS_X11_DISPLAY(gdk_display_get_default()); }

struct Memory {
  std::string path;
  GtkWindow* window;
  WebKitWebView* web_view;
  Size minimum;
  WindowState state;
  // The latest normal geometry, taken into `state` only when it is written: a
  // window manager may report a maximized window's size before saying it is
  // maximized, and then this is dropped.
  std::optional<Placement> reported;
  std::string written;  // the file's text as last written
  guint timer = 0;
  bool given_up = false;
};

// Said once: the state file is given up for the run.
void give_up(Memory& memory, const Error& failure) {
  g_printerr("%s: %s; the window's size, zoom and sound are not remembered\n", g_get_prgname(),
             failure.message.c_str());
  memory.given_up = true;
}

void write_now(Memory& memory) {
  if (memory.reported) memory.state.normal = *std::exchange(memory.reported, std::nullopt);
  if (memory.given_up) return;
  std::string text = format_window_state(memory.state);
  if (text == memory.written) return;
  if (auto failure = write_window_state(memory.path, memory.state)) return give_up(memory, *failure);
  memory.written = std::move(text);
}

void write_soon(Memory& memory) {
  if (memory.timer || memory.given_up) return;
  memory.timer = g_timeout_add(
      kSettleMilliseconds,
      [](gpointer data) {
        auto& memory = *static_cast<Memory*>(data);
        memory.timer = 0;
        write_now(memory);
        return G_SOURCE_REMOVE;
      },
      &memory);
}

Placement current_geometry(GtkWindow* window) {
  Placement now;
  gtk_window_get_size(window, &now.size.width, &now.size.height);
  if (!places_windows_itself()) {
    Point position;
    gtk_window_get_position(window, &position.x, &position.y);
    now.position = position;
  }
  return now;
}

gboolean on_configure(GtkWidget* window, GdkEventConfigure*, gpointer data) {
  auto& memory = *static_cast<Memory*>(data);
  if (shown_state(GTK_WINDOW(window)) & kNotNormal) return FALSE;
  memory.reported = current_geometry(GTK_WINDOW(window));
  write_soon(memory);
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& memory = *static_cast<Memory*>(data);
  if (event->new_window_state & kNotNormal) memory.reported.reset();
  // Full screen is left to this run: the next one opens as the window was before it.
  if (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) return FALSE;
  memory.state.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  write_soon(memory);
  return FALSE;
}

void on_view_changed(WebKitWebView* web_view, GParamSpec*, gpointer data) {
  auto& memory = *static_cast<Memory*>(data);
  memory.state.zoom_percent = zoom_percent(web_view);
  memory.state.muted = webkit_web_view_get_is_muted(web_view);
  write_soon(memory);
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* memory = static_cast<Memory*>(data);
  if (memory->timer) g_source_remove(memory->timer);
  g_signal_handlers_disconnect_by_data(memory->web_view, memory);
  g_signal_handlers_disconnect_by_data(memory->window, memory);
  write_now(*memory);
  delete memory;
}

std::vector<Rect> work_areas(GdkDisplay* display, std::size_t& primary) {
  std::vector<Rect> areas;
  GdkMonitor* primary_monitor = gdk_display_get_primary_monitor(display);
  primary = 0;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor == primary_monitor) primary = areas.size();
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    areas.push_back({area.x, area.y, area.width, area.height});
  }
  return areas;
}

Placement fit_to_monitors(GtkWindow* window, const Placement& wanted, Size minimum) {
  std::size_t primary = 0;
  const auto areas = work_areas(gtk_widget_get_display(GTK_WIDGET(window)), primary);
  return place_window(wanted, areas, primary, minimum);
}

// The window manager's frame is known only once the window is on screen: then
// the window is fitted again, frame and all, so that a window as big as its
// monitor's work area does not hang below it.
gboolean fit_with_frame(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto& memory = *static_cast<Memory*>(data);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(fit_with_frame), data);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (gdk_window_get_state(gdk_window) & kNotNormal) return FALSE;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  Size inner;
  gtk_window_get_size(memory.window, &inner.width, &inner.height);
  const Size decorations{frame.width - inner.width, frame.height - inner.height};
  const Placement fitted =
      fit_to_monitors(memory.window, {{frame.width, frame.height}, Point{frame.x, frame.y}},
                      {memory.minimum.width + decorations.width, memory.minimum.height + decorations.height});
  if (fitted.size.width != frame.width || fitted.size.height != frame.height) {
    gtk_window_resize(memory.window, fitted.size.width - decorations.width, fitted.size.height - decorations.height);
  }
  if (fitted.position->x != frame.x || fitted.position->y != frame.y) {
    gtk_window_move(memory.window, fitted.position->x, fitted.position->y);
  }
  return FALSE;
}

void restore(Memory& memory, const WindowState& stored) {
  Placement placed = fit_to_monitors(memory.window, stored.normal, memory.minimum);
  if (places_windows_itself()) placed.position.reset();
  gtk_window_set_default_size(memory.window, placed.size.width, placed.size.height);
  if (placed.position) {
    gtk_window_set_position(memory.window, GTK_WIN_POS_NONE);
    gtk_window_move(memory.window, placed.position->x, placed.position->y);
    if (!stored.maximized) g_signal_connect(memory.window, "map-event", G_CALLBACK(fit_with_frame), &memory);
  }
  if (stored.maximized) gtk_window_maximize(memory.window);
  set_zoom_percent(memory.web_view, stored.zoom_percent);
  webkit_web_view_set_is_muted(memory.web_view, stored.muted);
  memory.state = {placed, stored.maximized, stored.zoom_percent, stored.muted};
  memory.written = format_window_state(memory.state);
}

}  // namespace

void remember_window(GtkWindow* window, WebKitWebView* web_view, const std::string& state_path, Size minimum) {
  auto* memory = new Memory{state_path, window, web_view, minimum, {}, std::nullopt, {}};
  auto stored = read_window_state(state_path);
  if (!stored) give_up(*memory, stored.error());  // reached through a link: left alone
  if (stored && *stored) {
    restore(*memory, **stored);
  } else {
    // A first start: the file is written once the window has appeared.
    gtk_window_get_default_size(window, &memory->state.normal.size.width, &memory->state.normal.size.height);
  }
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), memory);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), memory);
  g_signal_connect(web_view, "notify::zoom-level", G_CALLBACK(on_view_changed), memory);
  g_signal_connect(web_view, "notify::is-muted", G_CALLBACK(on_view_changed), memory);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), memory);
}

}  // namespace shell::gtk
