#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::gtk {

// Repaints `window` whenever one of its menus closes: the menu bar's (when
// there is one) and the web view's context menu. On an X11 screen without a
// compositor a closed menu otherwise leaves its rectangle grey over the
// engine's accelerated drawing until the page draws again, which on a still
// page can be minutes; asking only the web view to redraw does not repaint it.
void repaint_when_menus_close(GtkWindow* window, GtkWidget* menu_bar, WebKitWebView* web_view);

// Repaints the window `dialog` stands over when it closes, for the same
// reason: without a compositor a strip of the closed dialog stays on the page.
void repaint_when_dialog_closes(GtkWindow* dialog);

}  // namespace shell::gtk
