#pragma once
// Windows and their web views are known to pages by label ("main").

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge.h"

namespace shell::gtk {

// Labels `window` and `web_view`, the web view it shows, alike.
void set_window_label(GtkWindow* window, WebKitWebView* web_view, const std::string& label);
// The label of a labelled window or web view; empty for others.
std::string label_of(gpointer window_or_web_view);
// The application's window labelled `label`, or null.
GtkWindow* find_window(GtkApplication* application, std::string_view label);
WebKitWebView* web_view_of(GtkWindow* window);

// The window an operation acts on: the one named by the argument "label", the
// caller's own by default.
Result<GtkWindow*> target_window(GtkApplication* application, const nlohmann::json& args, const Caller& caller,
                                 std::string_view operation);

}  // namespace shell::gtk
