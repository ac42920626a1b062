#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

// The web view's zoom level in percent, which holds for every page it shows.
int zoom_percent(WebKitWebView* web_view);
void set_zoom_percent(WebKitWebView* web_view, int percent);

// Ctrl with the mouse wheel steps the zoom, as in a browser; the page does not
// see those wheel turns.
void zoom_with_ctrl_wheel(WebKitWebView* web_view);

}  // namespace shell::gtk
