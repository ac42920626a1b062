#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/texts.h"

namespace shell::gtk {

// Asks the player over `window` whether to clear all website data of the
// program; on their word clears it and loads `start_uri` in `web_view`. The
// questions are worded as `texts` says.
void ask_to_clear_website_data(GtkWindow* window, WebKitWebView* web_view, const std::string& start_uri,
                               const Texts& texts);

}  // namespace shell::gtk
