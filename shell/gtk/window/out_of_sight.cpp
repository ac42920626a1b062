#include "shell/gtk/window/out_of_sight.h"

#include <gdk/gdkwayland.h>

#include <algorithm>
#include <optional>

#include "shell/gtk/window/screen_reader.h"

namespace shell::gtk {
namespace {

constexpr char kSightKey[] = "shell-sight";
// G_MESSAGES_DEBUG=shell-frames traces each painted frame and each change of
// sight, for the tests that look for a frame painted without the page.
constexpr char kTraceDomain[] = "shell-frames";
// Out of sight this long before the page is hidden: a window manager that
// briefly obscures or unmaps the window while it animates or restacks it
// leaves the page alone.
constexpr guint kSettleMs = 600;
// Wayland: how long a window may leave a frame it asked for unanswered, and
// how often it asks while its page draws nothing, once still ever less often.
constexpr guint kAnswerMs = 300;
constexpr guint kFirstAskMs = 300;
constexpr guint kLongestAskMs = 2400;

struct Sight {
  GtkWindow* window;
  WebKitWebView* web_view;
  // What the window system says (X11).
  bool unmapped = false;
  bool minimized = false;
  bool obscured = false;
  // Frames asked for and not answered (Wayland).
  bool stalled = false;
  bool asking = false;
  int ticks_since_ask = 0;
  gint64 frames_seen = 0;
  guint ask_interval_ms = kFirstAskMs;
  guint watch = 0;  // the next look at the frames, or the deadline of an answer
  guint tick = 0;
  guint settle = 0;
  bool page_hidden = false;
  bool page_had_focus = false;
  // A screen reader keeps a page whose frames stalled shown; one that stops lets it go.
  std::optional<ScreenReaderWatch> reader = std::nullopt;

  ~Sight() {
    if (watch) g_source_remove(watch);
    if (settle) g_source_remove(settle);
    if (tick) gtk_widget_remove_tick_callback(GTK_WIDGET(window), tick);
  }
};

Sight* sight_of(gpointer window) { return static_cast<Sight*>(g_object_get_data(G_OBJECT(window), kSightKey)); }

// On standard error, unbuffered, so that a test reads every line at once.
void trace(const Sight& sight, const char* what) {
  if (g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, kTraceDomain)) return;
  g_printerr("%s: %s: %s\n", kTraceDomain, gtk_window_get_title(sight.window), what);
}

bool is_out_of_sight(const Sight& sight) {
  return sight.unmapped || sight.minimized || sight.obscured || sight.stalled;
}

// As a browser keeps an audible background tab running; a muted one is not audible.
bool is_audible(WebKitWebView* web_view) {
  return webkit_web_view_is_playing_audio(web_view) && !webkit_web_view_get_is_muted(web_view);
}

bool should_hide_page(const Sight& sight) {
  if (!is_out_of_sight(sight) || is_audible(sight.web_view)) return false;
  // A player who listens may have the screen off or locked, which stops frames.
  const bool only_stalled = !sight.unmapped && !sight.minimized && !sight.obscured;
  return !(only_stalled && screen_reader_running());
}

gboolean hide_page(gpointer data) {
  auto& sight = *static_cast<Sight*>(data);
  sight.settle = 0;
  sight.page_had_focus = gtk_window_get_focus(sight.window) == GTK_WIDGET(sight.web_view);
  // Off the screen without giving up its place: the window keeps its layout.
  gtk_widget_set_child_visible(GTK_WIDGET(sight.web_view), FALSE);
  sight.page_hidden = true;
  trace(sight, "page hidden");
  return G_SOURCE_REMOVE;
}

void show_page(Sight& sight) {
  gtk_widget_set_child_visible(GTK_WIDGET(sight.web_view), TRUE);
  sight.page_hidden = false;
  if (sight.page_had_focus) gtk_widget_grab_focus(GTK_WIDGET(sight.web_view));
  trace(sight, "page shown");
}

gboolean on_tick(GtkWidget* window, GdkFrameClock*, gpointer);

void watch_frames(Sight& sight);

// Wayland: the next frame, if it comes, tells that the compositor shows the window.
void act_at_next_frame(Sight& sight) {
  if (!sight.tick) sight.tick = gtk_widget_add_tick_callback(GTK_WIDGET(sight.window), on_tick, nullptr, nullptr);
}

// The page is shown again as soon as the window is known to be seen: before
// the next frame's layout and paint, so the first frame seen already holds it.
// (Waiting for that frame's tick instead costs some 170 ms after X11 maps a
// window again, before its frame clock runs.)
void update(Sight& sight) {
  if (should_hide_page(sight)) {
    if (!sight.page_hidden && !sight.settle) sight.settle = g_timeout_add(kSettleMs, hide_page, &sight);
    return;
  }
  if (sight.settle) {
    g_source_remove(sight.settle);
    sight.settle = 0;
  }
  if (sight.page_hidden) show_page(sight);
}

gboolean on_tick(GtkWidget* window, GdkFrameClock*, gpointer) {
  Sight* found = sight_of(window);
  if (!found) return G_SOURCE_REMOVE;
  Sight& sight = *found;
  if (sight.asking) {
    // The first frame may run at once; only the one after it shows that the
    // compositor answered the frame this window drew.
    if (++sight.ticks_since_ask < 2) {
      gtk_widget_queue_draw_area(window, 0, 0, 1, 1);
      return G_SOURCE_CONTINUE;
    }
    sight.asking = false;
    g_source_remove(sight.watch);
    sight.watch = 0;
    sight.ask_interval_ms = std::min(sight.ask_interval_ms * 2, kLongestAskMs);
    watch_frames(sight);
  } else if (sight.stalled) {
    sight.stalled = false;  // a frame came: the window is seen again
    trace(sight, "in sight");
    sight.ask_interval_ms = kFirstAskMs;
    watch_frames(sight);
  }
  update(sight);
  sight.tick = 0;
  return G_SOURCE_REMOVE;
}

gboolean answer_missed(gpointer data) {
  auto& sight = *static_cast<Sight*>(data);
  sight.watch = 0;
  sight.asking = false;
  sight.stalled = true;  // the tick callback stays, to see the next frame come
  trace(sight, "out of sight");
  update(sight);
  return G_SOURCE_REMOVE;
}

// A page that draws keeps the frames coming; when none came since the last look,
// the window draws a pixel and waits for the frame after it.
gboolean look_at_frames(gpointer data) {
  auto& sight = *static_cast<Sight*>(data);
  sight.watch = 0;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(sight.window));
  const gint64 frames = clock ? gdk_frame_clock_get_frame_counter(clock) : 0;
  if (!clock || frames - sight.frames_seen >= 2) {
    sight.frames_seen = frames;
    sight.ask_interval_ms = kFirstAskMs;
    watch_frames(sight);
    return G_SOURCE_REMOVE;
  }
  sight.asking = true;
  sight.ticks_since_ask = 0;
  sight.watch = g_timeout_add(kAnswerMs, answer_missed, &sight);
  act_at_next_frame(sight);
  return G_SOURCE_REMOVE;
}

void watch_frames(Sight& sight) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(sight.window));
  sight.frames_seen = clock ? gdk_frame_clock_get_frame_counter(clock) : 0;
  sight.watch = g_timeout_add(sight.ask_interval_ms, look_at_frames, &sight);
}

gboolean on_map_change(GtkWidget* window, GdkEvent* event, gpointer) {
  if (Sight* sight = sight_of(window)) {
    sight->unmapped = event->type == GDK_UNMAP;
    if (sight->unmapped) sight->obscured = false;  // the server reports it again on mapping
    trace(*sight, sight->unmapped ? "unmapped" : "mapped");
    update(*sight);
  }
  return FALSE;
}

gboolean on_state_change(GtkWidget* window, GdkEventWindowState* event, gpointer) {
  Sight* sight = sight_of(window);
  if (sight && (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) {
    sight->minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    trace(*sight, sight->minimized ? "minimized" : "restored");
    update(*sight);
  }
  return FALSE;
}

// Only a window manager that does not composite reports a covered window.
gboolean on_visibility(GtkWidget* window, GdkEventVisibility* event, gpointer) {
  if (Sight* sight = sight_of(window)) {
    sight->obscured = event->state == GDK_VISIBILITY_FULLY_OBSCURED;
    trace(*sight, sight->obscured ? "obscured" : "not obscured");
    update(*sight);
  }
  return FALSE;
}

void on_audio_change(GtkWindow* window) {
  if (Sight* sight = sight_of(window)) {
    trace(*sight, is_audible(sight->web_view) ? "audible" : "not audible");
    update(*sight);
  }
}

void trace_paint(GdkFrameClock*, gpointer window) {
  if (Sight* sight = sight_of(window)) trace(*sight, sight->page_hidden ? "painted without the page" : "painted");
}

void start_tracing_frames(GtkWidget* window) {
  if (g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, kTraceDomain)) return;
  g_signal_connect_object(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(trace_paint), window,
                          GConnectFlags{});
}

void on_realize(GtkWidget* window) {
  start_tracing_frames(window);
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(window))) return;
  Sight* sight = sight_of(window);
  if (!sight) return;
  sight->reader.emplace([sight](bool) { update(*sight); });
  watch_frames(*sight);
}

}  // namespace

void hide_page_out_of_sight(GtkWindow* window, WebKitWebView* web_view) {
  auto* sight = new Sight{window, web_view};
  g_object_set_data_full(G_OBJECT(window), kSightKey, sight, [](gpointer data) { delete static_cast<Sight*>(data); });
  gtk_widget_add_events(GTK_WIDGET(window), GDK_VISIBILITY_NOTIFY_MASK | GDK_STRUCTURE_MASK);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map_change), nullptr);
  g_signal_connect(window, "unmap-event", G_CALLBACK(on_map_change), nullptr);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state_change), nullptr);
  g_signal_connect(window, "visibility-notify-event", G_CALLBACK(on_visibility), nullptr);
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), nullptr);
  g_signal_connect_object(web_view, "notify::is-playing-audio", G_CALLBACK(on_audio_change), window, G_CONNECT_SWAPPED);
  g_signal_connect_object(web_view, "notify::is-muted", G_CALLBACK(on_audio_change), window, G_CONNECT_SWAPPED);
}

bool window_can_be_seen(GtkWindow* window) {
  if (!gtk_widget_get_mapped(GTK_WIDGET(window))) return false;
  const Sight* sight = sight_of(window);
  return !sight || !is_out_of_sight(*sight);
}

}  // namespace shell::gtk
