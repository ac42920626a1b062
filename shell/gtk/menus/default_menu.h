#pragma once

#include <gtk/gtk.h>

#include "shell/config.h"

namespace shell::gtk {

// Installs the default menu bar and its application-wide actions (about, quit)
// and shortcuts. Window items act through the window's "win." actions (window_actions.h).
void install_default_menu(GtkApplication* application, const AppConfig& config);

}  // namespace shell::gtk
