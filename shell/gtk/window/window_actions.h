#pragma once

#include <gtk/gtk.h>

#include <string>

#include "shell/texts.h"

namespace shell::gtk {

// Adds the window's own menu actions: close, minimize, zoom, full screen,
// reload, the page's zoom steps, mute, clearing the website data and the
// editing commands, which act on `web_view`, the one the window was labelled
// with (set_window_label). Reloading a notice or a blank view
// loads `start_uri` instead. Its questions are worded as `texts` says.
void add_window_actions(GtkApplicationWindow* window, GtkWidget* web_view, const std::string& start_uri,
                        const Texts& texts);

}  // namespace shell::gtk
