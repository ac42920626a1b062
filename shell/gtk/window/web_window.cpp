#include "shell/gtk/window/web_window.h"

#include <string>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/menus/context_menu.h"
#include "shell/gtk/menus/menu_repaint.h"
#include "shell/gtk/menus/page_menu.h"
#include "shell/gtk/window/accessible_view.h"
#include "shell/gtk/window/crash_recovery.h"
#include "shell/gtk/window/out_of_sight.h"
#include "shell/gtk/window/page_zoom.h"
#include "shell/gtk/window/user_input.h"
#include "shell/gtk/window/window_actions.h"
#include "shell/gtk/window/window_label.h"
#include "shell/gtk/window/window_memory.h"
#include "shell/local_scheme.h"

namespace shell::gtk {
namespace {

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer user_data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  const auto& handler = *static_cast<NavigationHandler*>(user_data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto target = url::parse(uri ? uri : "");
  // A target the parser rejects is allowed without asking the handler.
  if (!target || handler(*target) == NavigationDecision::Allow) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Keeps the current page when a load fails, instead of the engine's error page:
// pages such as a start page with a time-out rely on staying loaded.
gboolean keep_page_on_failure(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer) { return TRUE; }

WebKitUserContentManager* make_content_manager(const WindowDescription& description) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  if (!description.initialization_script.empty()) {
    WebKitUserScript* script =
        webkit_user_script_new(description.initialization_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
  return manager;
}

// The engine leaks a small cycle of its own objects for each web view that is
// destroyed before exit. Only engine code runs while the view is made, so the
// sanitizer build leaves what is allocated then out of its leak report; no
// suppression could name those objects without also covering our callbacks.
GtkWidget* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content) {
#ifdef __SANITIZE_ADDRESS__
  __lsan::ScopedDisabler engine_allocations;
#endif
  return GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
}

GtkWidget* make_web_view(WebKitWebContext* context, const WindowDescription& description, const PageBridge& bridge) {
  GObjectPtr<WebKitUserContentManager> content(make_content_manager(description));
  GtkWidget* web_view = new_web_view(context, content.get());
  install_page_bridge(WEBKIT_WEB_VIEW(web_view), description.label, bridge);
  if (description.navigation_handler) {
    g_signal_connect_data(
        web_view, "decide-policy", G_CALLBACK(decide_policy), new NavigationHandler(description.navigation_handler),
        [](gpointer handler, GClosure*) { delete static_cast<NavigationHandler*>(handler); }, GConnectFlags{});
  }
  g_signal_connect(web_view, "load-failed", G_CALLBACK(keep_page_on_failure), nullptr);
  zoom_with_ctrl_wheel(WEBKIT_WEB_VIEW(web_view));
  name_view_by_its_page(WEBKIT_WEB_VIEW(web_view));
  keep_focus_in_the_page(WEBKIT_WEB_VIEW(web_view));
  note_user_input(web_view);
  return web_view;
}

// No icon for an empty image, or one whose pixels do not fill its size.
GdkPixbuf* make_icon(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) return nullptr;
  return gdk_pixbuf_new_from_data(image.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height,
                                  image.width * 4, nullptr, nullptr);
}

// In full screen the web view gets the whole screen, as a game expects.
gboolean hide_menu_bar_in_full_screen(GtkWidget*, GdkEventWindowState* event, gpointer menu_bar) {
  if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
    gtk_widget_set_visible(GTK_WIDGET(menu_bar), !(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN));
  }
  return FALSE;
}

std::string state_path(const AppConfig& config, const std::string& label) {
  const std::string name = "window-" + label + ".ini";
  g_autofree char* path = g_build_filename(g_get_user_state_dir(), config.identifier.c_str(), name.c_str(), nullptr);
  return path;
}

// The menu bar sits above the web view unless the desktop shows it elsewhere.
GtkWidget* make_menu_bar(GtkApplication* application) {
  gboolean shell_shows_menu_bar = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-shell-shows-menubar", &shell_shows_menu_bar, nullptr);
  GMenuModel* model = gtk_application_get_menubar(application);
  if (shell_shows_menu_bar || !model) return nullptr;
  return gtk_menu_bar_new_from_model(model);
}

}  // namespace

Result<WebWindow> create_web_window(GtkApplication* application, WebKitWebContext* context, const AppConfig& config,
                                    const WindowDescription& description, const PageBridge& bridge) {
  auto target = url::parse(local_url(description.start_path));
  if (!target) return Error{"invalid start path \"" + description.start_path + "\""};

  GtkWidget* window = gtk_application_window_new(application);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  gtk_window_set_title(GTK_WINDOW(window), description.title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), description.resizable);
  if (description.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  if (GObjectPtr<GdkPixbuf> icon{make_icon(config.default_window_icon)}) {
    gtk_window_set_icon(GTK_WINDOW(window), icon.get());
  }

  GtkWidget* web_view = make_web_view(context, description, bridge);
  set_window_label(GTK_WINDOW(window), WEBKIT_WEB_VIEW(web_view), description.label);
  // The sizes are the web view's own; the window adds the menu bar's height.
  gtk_widget_set_size_request(web_view, description.min_inner_size.width, description.min_inner_size.height);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* menu_bar = make_menu_bar(application);
  if (menu_bar) gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), web_view, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  int menu_bar_height = 0;
  if (menu_bar) {
    gtk_widget_show_all(menu_bar);  // measured as shown, in its window's style
    gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_bar_height);
    g_signal_connect(window, "window-state-event", G_CALLBACK(hide_menu_bar_in_full_screen), menu_bar);
    g_object_set_data(G_OBJECT(window), kMenuBarKey, menu_bar);  // where a page's menu shows
  }
  gtk_window_set_default_size(GTK_WINDOW(window), description.inner_size.width,
                              description.inner_size.height + menu_bar_height);
  if (description.remembered) {
    remember_window(GTK_WINDOW(window), WEBKIT_WEB_VIEW(web_view), state_path(config, description.label),
                    {description.min_inner_size.width, description.min_inner_size.height + menu_bar_height});
  }

  const std::string start_uri = local_url(description.start_path);
  add_window_actions(GTK_APPLICATION_WINDOW(window), web_view, start_uri, config.texts);
  fit_context_menu(WEBKIT_WEB_VIEW(web_view), g_action_map_lookup_action(G_ACTION_MAP(window), "reload"));
  repaint_when_menus_close(GTK_WINDOW(window), menu_bar, WEBKIT_WEB_VIEW(web_view));
  restart_after_crash(WEBKIT_WEB_VIEW(web_view), start_uri, description.crash_notice_html);
  hide_page_out_of_sight(GTK_WINDOW(window), WEBKIT_WEB_VIEW(web_view));
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), std::string(target->href()).c_str());
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(web_view);
  return WebWindow{GTK_WINDOW(window), WEBKIT_WEB_VIEW(web_view)};
}

}  // namespace shell::gtk
