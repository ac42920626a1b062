#include "shell/gtk/window/accessible_view.h"

namespace shell::gtk {
namespace {

void name_by_title(WebKitWebView* web_view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(web_view);
  const char* name = title && *title ? title : g_get_application_name();
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(web_view)), name);
}

}  // namespace

void name_view_by_its_page(WebKitWebView* web_view) {
  name_by_title(web_view, nullptr, nullptr);
  g_signal_connect(web_view, "notify::title", G_CALLBACK(name_by_title), nullptr);
}

}  // namespace shell::gtk
