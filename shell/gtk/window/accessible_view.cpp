#include "shell/gtk/window/accessible_view.h"

#include "shell/gtk/window/screen_reader.h"

namespace shell::gtk {
namespace {

void name_by_title(WebKitWebView* web_view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(web_view);
  const char* name = title && *title ? title : g_get_application_name();
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(web_view)), name);
}

// Run in a world of its own, out of the page's scripts' reach. Focuses again the
// element the page has focused, or the page's body when it has none, which a
// script may focus without taking it into the page's Tab order; the engine then
// announces it, and the page's document as focused with it.
constexpr char kFocusThePage[] = R"JS((() => {
  const body = document.body;
  let focused = document.activeElement;
  if (!focused || focused === document.documentElement) focused = body;
  if (!focused) return;
  if (focused === body && !body.hasAttribute("tabindex")) body.tabIndex = -1;
  focused.blur();
  focused.focus({preventScroll: true});
})())JS";
constexpr char kFocusWorld[] = "shell-focus";

void focus_the_page(WebKitWebView* web_view) {
  if (!screen_reader_running()) return;
  webkit_web_view_evaluate_javascript(web_view, kFocusThePage, -1, kFocusWorld, nullptr, nullptr, nullptr, nullptr);
}

// GTK tells the screen reader that the view took focus: the page follows.
void view_took_focus(AtkObject*, const char*, gboolean focused, gpointer web_view) {
  if (focused) focus_the_page(WEBKIT_WEB_VIEW(web_view));
}

bool view_has_focus(WebKitWebView* web_view) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(web_view));
  return gtk_widget_has_focus(GTK_WIDGET(web_view)) && GTK_IS_WINDOW(window) &&
         gtk_window_is_active(GTK_WINDOW(window));
}

void page_loaded(WebKitWebView* web_view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED && view_has_focus(web_view)) focus_the_page(web_view);
}

}  // namespace

void name_view_by_its_page(WebKitWebView* web_view) {
  name_by_title(web_view, nullptr, nullptr);
  g_signal_connect(web_view, "notify::title", G_CALLBACK(name_by_title), nullptr);
}

void keep_focus_in_the_page(WebKitWebView* web_view) {
  watch_screen_reader();
  g_signal_connect_object(gtk_widget_get_accessible(GTK_WIDGET(web_view)), "state-change::focused",
                          G_CALLBACK(view_took_focus), web_view, GConnectFlags{});
  g_signal_connect(web_view, "load-changed", G_CALLBACK(page_loaded), nullptr);
}

}  // namespace shell::gtk
