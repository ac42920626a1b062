#pragma once
// A window the player cannot see takes its web view off the screen, so that the
// engine marks the page hidden and throttles it, as a browser does a background
// tab; the view comes back as the first frame of the window seen again begins.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::gtk {

// Starts watching whether `window` can be seen: on X11 from its being unmapped,
// minimized or fully obscured, on Wayland from frames that stop while it asks
// for one. Takes `web_view` off the screen meanwhile, unless the page is audible.
void hide_page_out_of_sight(GtkWindow* window, WebKitWebView* web_view);
// Whether the player can see `window`.
bool window_can_be_seen(GtkWindow* window);

}  // namespace shell::gtk
