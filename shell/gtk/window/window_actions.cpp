/*
 * Gives a window its menu actions, whose handlers get the window as user data and reach the web
 * view, start address and texts through data attached to it. The web view comes from web_view_of,
 * so set_window_label has to run before an action is activated. Zoom and mute are held by the
 * view, whose mute notification sets the action's state. The editing actions share one handler,
 * told apart by a command attached to each.
 */
#include "shell/gtk/window/window_actions.h"

#include <webkit2/webkit2.h>

#include "shell/gtk/engine/data_clearing.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/window/page_zoom.h"
#include "shell/gtk/window/shown_state.h"
#include "shell/gtk/window/window_label.h"
#include "shell/zoom_levels.h"

namespace shell::gtk {
namespace {

constexpr char kTextsKey[] = "shell-texts";  // on the window: its questions' words

// The Edit menu's window actions and the engine's commands they run.
constexpr const char* kEditingCommands[][2] = {
    {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
    {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

void close_window(GSimpleAction*, GVariant*, gpointer window) { gtk_window_close(GTK_WINDOW(window)); }

void minimize(GSimpleAction*, GVariant*, gpointer window) { gtk_window_iconify(GTK_WINDOW(window)); }

void toggle_maximized(GSimpleAction*, GVariant*, gpointer window) {
  if (gtk_window_is_maximized(GTK_WINDOW(window))) {
    gtk_window_unmaximize(GTK_WINDOW(window));
  } else {
    gtk_window_maximize(GTK_WINDOW(window));
  }
}

void toggle_fullscreen(GSimpleAction*, GVariant*, gpointer window) {
  // Before the window is shown, shown_state gives no flags, so a toggle then asks for full screen.
  if (shown_state(GTK_WINDOW(window)) & GDK_WINDOW_STATE_FULLSCREEN) {
    gtk_window_unfullscreen(GTK_WINDOW(window));
  } else {
    gtk_window_fullscreen(GTK_WINDOW(window));
  }
}

// A notice (offline, crashed) or a blank view is left for the start page, which
// tries the game afresh; any other page is simply loaded again.
void reload(GSimpleAction*, GVariant*, gpointer window) {
  auto* web_view = web_view_of(GTK_WINDOW(window));
  const char* start_uri = static_cast<const char*>(g_object_get_data(G_OBJECT(window), "shell-start-uri"));
  const char* shown = webkit_web_view_get_uri(web_view);
  // Null is ruled out first, since g_str_equal needs real strings.
  if (!shown || !*shown || g_str_equal(shown, "about:blank") || g_str_equal(shown, start_uri)) {
    webkit_web_view_load_uri(web_view, start_uri);
  } else {
    webkit_web_view_reload(web_view);
  }
}

void zoom_page_in(GSimpleAction*, GVariant*, gpointer window) {
  // Starts from the view's present level, so steps taken with the wheel and from the menu add up.
  set_zoom_percent(web_view_of(GTK_WINDOW(window)), zoom_in(zoom_percent(web_view_of(GTK_WINDOW(window)))));
}

void zoom_page_out(GSimpleAction*, GVariant*, gpointer window) {
  set_zoom_percent(web_view_of(GTK_WINDOW(window)), zoom_out(zoom_percent(web_view_of(GTK_WINDOW(window)))));
}

void actual_size(GSimpleAction*, GVariant*, gpointer window) {
  set_zoom_percent(web_view_of(GTK_WINDOW(window)), kActualSize);
}

// Runs as the change-state handler, where GIO leaves the state alone: activating at false asks for
// true, the view is muted, and its notification makes show_muted store true.
void set_muted(GSimpleAction*, GVariant* muted, gpointer window) {
  webkit_web_view_set_is_muted(web_view_of(GTK_WINDOW(window)), g_variant_get_boolean(muted));
}

// The check mark follows the view, whoever mutes it.
void show_muted(WebKitWebView* web_view, GParamSpec*, gpointer action) {
  // Setting the state directly does not call set_muted again, so the two do not loop.
  g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_boolean(webkit_web_view_get_is_muted(web_view)));
}

void clear_data(GSimpleAction*, GVariant*, gpointer window) {
  auto* web_view = web_view_of(GTK_WINDOW(window));
  const char* start_uri = static_cast<const char*>(g_object_get_data(G_OBJECT(window), "shell-start-uri"));
  const auto* texts = static_cast<const Texts*>(g_object_get_data(G_OBJECT(window), kTextsKey));
  ask_to_clear_website_data(GTK_WINDOW(window), web_view, start_uri, *texts);
}

// Each editing action carries the engine's command name as its target.
void run_editing_command(GSimpleAction* action, GVariant*, gpointer window) {
  auto* web_view = web_view_of(GTK_WINDOW(window));
  const char* command = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "shell-command"));
  webkit_web_view_execute_editing_command(web_view, command);
}

}  // namespace

void add_window_actions(GtkApplicationWindow* window, GtkWidget* web_view, const std::string& start_uri,
                        const Texts& texts) {
  // The window owns copies of the texts and the address, since handlers read them long after this
  // call has returned.
  g_object_set_data_full(G_OBJECT(window), kTextsKey, new Texts(texts),
                         [](gpointer texts) { delete static_cast<Texts*>(texts); });
  g_object_set_data_full(G_OBJECT(window), "shell-start-uri", g_strdup(start_uri.c_str()), g_free);
  const GActionEntry entries[] = {
      {"close", close_window, nullptr, nullptr, nullptr, {}},
      {"minimize", minimize, nullptr, nullptr, nullptr, {}},
      {"maximize", toggle_maximized, nullptr, nullptr, nullptr, {}},
      {"fullscreen", toggle_fullscreen, nullptr, nullptr, nullptr, {}},
      {"reload", reload, nullptr, nullptr, nullptr, {}},
      {"zoom-in", zoom_page_in, nullptr, nullptr, nullptr, {}},
      {"zoom-out", zoom_page_out, nullptr, nullptr, nullptr, {}},
      {"actual-size", actual_size, nullptr, nullptr, nullptr, {}},
      {"mute", nullptr, nullptr, "false", set_muted, {}},
      {"clear-data", clear_data, nullptr, nullptr, nullptr, {}},
  };
  // Mute has no activate handler, so GIO answers its activation by requesting the opposite of its
  // boolean state.
  g_action_map_add_action_entries(G_ACTION_MAP(window), entries, G_N_ELEMENTS(entries), window);
  GAction* mute = g_action_map_lookup_action(G_ACTION_MAP(window), "mute");
  // A restored view may already be muted, and notifications tell only of later changes.
  show_muted(WEBKIT_WEB_VIEW(web_view), nullptr, mute);
  // Tied to the action's life, so the handler goes when the action does and gets no dead pointer.
  g_signal_connect_object(web_view, "notify::is-muted", G_CALLBACK(show_muted), mute, GConnectFlags{});
  for (const auto& [name, command] : kEditingCommands) {
    GObjectPtr<GSimpleAction> action(g_simple_action_new(name, nullptr));
    // The command is a string constant, so it needs no copy and no free function; the cast only
    // fits the gpointer parameter.
    g_object_set_data(G_OBJECT(action.get()), "shell-command", const_cast<char*>(command));
    g_signal_connect(action.get(), "activate", G_CALLBACK(run_editing_command), window);
    // The map takes its own reference, which keeps the action alive after the local pointer ends.
    g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(action.get()));
  }
}

}  // namespace shell::gtk
