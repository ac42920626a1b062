/*
 * Stamps a widget with the time of its last button or key press and compares that stamp with the
 * clock when asked; without note_user_input on the widget the answer stays false.
 */
#include "shell/gtk/window/user_input.h"

namespace shell::gtk {
namespace {

constexpr char kLastInputKey[] = "shell-last-user-input";  // microseconds, monotonic

// Runs before the widget's own handling, whatever the page does with the event.
gboolean on_press(GtkWidget* widget, GdkEvent*, gpointer) {
  g_object_set_data_full(G_OBJECT(widget), kLastInputKey, new gint64(g_get_monotonic_time()),
                         [](gpointer time) { delete static_cast<gint64*>(time); });
  return FALSE;
}

}  // namespace

void note_user_input(GtkWidget* widget) {
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_press), nullptr);
  g_signal_connect(widget, "key-press-event", G_CALLBACK(on_press), nullptr);
}

bool user_input_within(GtkWidget* widget, double seconds) {
  const auto* last = static_cast<const gint64*>(g_object_get_data(G_OBJECT(widget), kLastInputKey));
  // For 1.5 seconds the limit is 1,500,000 microseconds, and a press exactly that old still
  // counts.
  return last && g_get_monotonic_time() - *last <= static_cast<gint64>(seconds * G_USEC_PER_SEC);
}

void use_user_input(GtkWidget* widget) { g_object_set_data(G_OBJECT(widget), kLastInputKey, nullptr); }

}  // namespace shell::gtk
