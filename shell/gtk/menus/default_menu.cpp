/*
 * Builds the menu bar from the shared item table and connects the two application-wide actions.
 * make_menu_bar names the actions of each submenu, and make_submenu looks up each one's label and
 * shortcut with bar_item. install_default_menu stores on the application what show_about later
 * reads, registers the actions, sets the bar and only then settles the shortcuts.
 */
#include "shell/gtk/menus/default_menu.h"

#include <string>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/menus/menu_repaint.h"
#include "shell/gtk/menus/own_items.h"

namespace shell::gtk {
namespace {

// A menu of the bar's items, by action; a null action starts a new section.
GMenu* make_submenu(const MenuTexts& texts, std::initializer_list<const char*> actions) {
  GMenu* menu = g_menu_new();
  GMenu* section = g_menu_new();
  // The parent menu keeps its own reference to a section, so the one from g_menu_new is dropped at
  // once.
  auto close_section = [&] {
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
  };
  for (const char* action : actions) {
    if (!action) {
      close_section();
      section = g_menu_new();
      continue;
    }
    // Each action passed in must have a row in the item table, as bar_item has no answer for
    // others.
    const OwnItem& item = bar_item(action);
    GObjectPtr<GMenuItem> entry(g_menu_item_new((texts.*item.label).c_str(), item.action));
    if (item.shortcut) g_menu_item_set_attribute(entry.get(), "accel", "s", item.shortcut);
    g_menu_append_item(section, entry.get());
  }
  // The last section has no null after it to close it: about, null, quit gives two sections of one
  // item.
  close_section();
  return menu;
}

// Takes over the caller's reference to the submenu.
void append_submenu(GMenu* bar, const std::string& title, GMenu* submenu) {
  g_menu_append_submenu(bar, title.c_str(), G_MENU_MODEL(submenu));
  g_object_unref(submenu);
}

GMenu* make_menu_bar(const MenuTexts& texts) {
  GMenu* bar = g_menu_new();
  append_submenu(bar, texts.program_menu, make_submenu(texts, {"app.about", nullptr, "app.quit"}));
  append_submenu(bar, texts.file_menu, make_submenu(texts, {"win.close"}));
  append_submenu(
      bar, texts.edit_menu,
      make_submenu(texts, {"win.undo", "win.redo", nullptr, "win.cut", "win.copy", "win.paste", "win.select-all"}));
  append_submenu(bar, texts.view_menu,
                 make_submenu(texts, {"win.reload", nullptr, "win.zoom-in", "win.zoom-out", "win.actual-size", nullptr,
                                      "win.mute", nullptr, "win.fullscreen"}));
  append_submenu(bar, texts.window_menu, make_submenu(texts, {"win.minimize", "win.maximize", nullptr, "win.close"}));
  append_submenu(bar, texts.help_menu, make_submenu(texts, {"win.clear-data"}));
  return bar;
}

// Modal, so that there is one at a time, and made here rather than by
// gtk_show_about_dialog so that the window is repainted when it closes.
void show_about(GSimpleAction*, GVariant*, gpointer application) {
  GtkWindow* parent = gtk_application_get_active_window(GTK_APPLICATION(application));
  // Only the list is freed below; the icons belong to the window. Without an active window the
  // dialog has neither parent nor logo.
  GList* icons = parent ? gtk_window_get_icon_list(parent) : nullptr;
  GtkWidget* about = gtk_about_dialog_new();
  g_object_set(about, "program-name", g_get_application_name(), "version",
               g_object_get_data(G_OBJECT(application), "shell-version"), "comments",
               g_object_get_data(G_OBJECT(application), "shell-description"), "logo", icons ? icons->data : nullptr,
               "transient-for", parent, "modal", TRUE, "destroy-with-parent", TRUE, nullptr);
  g_list_free(icons);
  g_signal_connect(about, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  repaint_when_dialog_closes(GTK_WINDOW(about));
  gtk_widget_show(about);
}

void quit(GSimpleAction*, GVariant*, gpointer application) { g_application_quit(G_APPLICATION(application)); }

}  // namespace

void install_default_menu(GtkApplication* application, const AppConfig& config) {
  // Copies, freed with the application, since show_about receives nothing but the application to
  // read them from.
  g_object_set_data_full(G_OBJECT(application), "shell-version", g_strdup(config.version.c_str()), g_free);
  g_object_set_data_full(G_OBJECT(application), "shell-description", g_strdup(config.description.c_str()), g_free);
  const GActionEntry entries[] = {
      {"about", show_about, nullptr, nullptr, nullptr, {}},
      {"quit", quit, nullptr, nullptr, nullptr, {}},
  };
  // The last argument is what show_about and quit receive as their application.
  g_action_map_add_action_entries(G_ACTION_MAP(application), entries, G_N_ELEMENTS(entries), application);
  keep_menu_texts(application, config.texts.menu);  // for the predefined items in pages' menus
  GObjectPtr<GMenu> bar(make_menu_bar(config.texts.menu));
  // Setting the menu bar binds every shortcut its items show, replacing
  // earlier bindings; so the bindings are settled afterwards.
  gtk_application_set_menubar(application, G_MENU_MODEL(bar.get()));
  for (const OwnItem& item : own_items()) {
    if (!item.shortcut) continue;
    const bool bound = item.keys == Keys::Bound;
    // The first null ends the list. Reload gets Ctrl+R and F5; Copy gets an empty list, which
    // removes the binding the bar made, so the web view receives Ctrl+C.
    const char* accels[] = {bound ? item.shortcut : nullptr, item.also[0], item.also[1], nullptr};
    gtk_application_set_accels_for_action(application, item.action, accels);
  }
}

}  // namespace shell::gtk
