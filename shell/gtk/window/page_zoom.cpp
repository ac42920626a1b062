#include "shell/gtk/window/page_zoom.h"

#include <cmath>

#include "shell/zoom_levels.h"

namespace shell::gtk {
namespace {

// A touchpad scrolls in fractions of a wheel click: one step per whole click.
gboolean zoom_on_ctrl_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer) {
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
  auto* web_view = WEBKIT_WEB_VIEW(widget);
  auto* clicks = static_cast<double*>(g_object_get_data(G_OBJECT(widget), "shell-zoom-clicks"));
  switch (event->direction) {
    case GDK_SCROLL_UP: *clicks -= 1; break;
    case GDK_SCROLL_DOWN: *clicks += 1; break;
    case GDK_SCROLL_SMOOTH: *clicks += event->delta_y; break;
    default: return FALSE;
  }
  while (*clicks <= -1) {
    set_zoom_percent(web_view, zoom_in(zoom_percent(web_view)));
    *clicks += 1;
  }
  while (*clicks >= 1) {
    set_zoom_percent(web_view, zoom_out(zoom_percent(web_view)));
    *clicks -= 1;
  }
  return TRUE;
}

}  // namespace

int zoom_percent(WebKitWebView* web_view) {
  return static_cast<int>(std::lround(webkit_web_view_get_zoom_level(web_view) * 100));
}

void set_zoom_percent(WebKitWebView* web_view, int percent) {
  webkit_web_view_set_zoom_level(web_view, percent / 100.0);
}

void zoom_with_ctrl_wheel(WebKitWebView* web_view) {
  g_object_set_data_full(G_OBJECT(web_view), "shell-zoom-clicks", new double(0),
                         [](gpointer clicks) { delete static_cast<double*>(clicks); });
  // Connected before the view's own handler, which would hand the wheel to the page.
  g_signal_connect(web_view, "scroll-event", G_CALLBACK(zoom_on_ctrl_scroll), nullptr);
}

}  // namespace shell::gtk
