/*
 * Invalidates a whole window when a menu or dialog over it closes, through signal handlers
 * connected here.
 */
#include "shell/gtk/menus/menu_repaint.h"

namespace shell::gtk {
namespace {

void repaint(GtkWidget* window) {
  // A window not yet realized has no surface and is left alone; a null rectangle means all of it,
  // child windows included.
  if (GdkWindow* surface = gtk_widget_get_window(window)) gdk_window_invalidate_rect(surface, nullptr, TRUE);
}

void repaint_parent(GtkWidget* dialog) {
  if (GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog))) repaint(GTK_WIDGET(parent));
}

}  // namespace

void repaint_when_menus_close(GtkWindow* window, GtkWidget* menu_bar, WebKitWebView* web_view) {
  if (menu_bar) g_signal_connect_object(menu_bar, "deactivate", G_CALLBACK(repaint), window, G_CONNECT_SWAPPED);
  g_signal_connect_object(web_view, "context-menu-dismissed", G_CALLBACK(repaint), window, G_CONNECT_SWAPPED);
}

void repaint_when_dialog_closes(GtkWindow* dialog) {
  g_signal_connect(dialog, "unmap", G_CALLBACK(repaint_parent), nullptr);
}

}  // namespace shell::gtk
