#pragma once

#include <gtk/gtk.h>

namespace shell::gtk {

// What the windowing system says of a window (maximized, full screen, ...);
// nothing before it is shown.
inline GdkWindowState shown_state(GtkWindow* window) {
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  return shown ? gdk_window_get_state(shown) : GdkWindowState{};
}

}  // namespace shell::gtk
