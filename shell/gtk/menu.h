#pragma once

#include <gtk/gtk.h>

#include "shell/config.h"

namespace shell::gtk {

// Installs the default menu bar and its application-wide actions (about, quit)
// and shortcuts. Window items act through the "win." actions of add_window_actions.
void install_default_menu(GtkApplication* application, const AppConfig& config);

// Adds the window's own menu actions: close, minimize, zoom, full screen, and
// the editing commands, which act on `web_view`.
void add_window_actions(GtkApplicationWindow* window, GtkWidget* web_view);

}  // namespace shell::gtk
