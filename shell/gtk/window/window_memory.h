#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/window.h"

namespace shell::gtk {

// Opens `window`, not yet shown, as the user left it (its size, maximized or
// not, its position where the windowing system lets a program place windows,
// the zoom and the sound of `web_view`), fitted to the monitors connected now
// and no smaller than `minimum`; and keeps that in the state file at
// `state_path`, written a second after a change and when the window goes. A
// missing or damaged file leaves the window as it is; a file that cannot be
// written, or that is (or lies in a folder that is) a symbolic link, is
// reported once on standard error and given up for the run.
void remember_window(GtkWindow* window, WebKitWebView* web_view, const std::string& state_path, Size minimum);

}  // namespace shell::gtk
