#pragma once

#include <gtk/gtk.h>

#include <string>

#include "shell/config.h"

namespace shell::gtk {

// Installs the default menu bar and its application-wide actions (about, quit)
// and shortcuts. Window items act through the "win." actions of add_window_actions.
void install_default_menu(GtkApplication* application, const AppConfig& config);

// Adds the window's own menu actions: close, minimize, zoom, full screen,
// reload, the page's zoom steps, mute, clearing the website data and the
// editing commands, which act on `web_view`. Reloading a notice or a blank view
// loads `start_uri` instead.
void add_window_actions(GtkApplicationWindow* window, GtkWidget* web_view, const std::string& start_uri);

}  // namespace shell::gtk
