/*
 * Trims WebKit's context menu each time it is about to open. The handler connected by
 * fit_context_menu has fitted_items build the new list, empties the engine's menu and fills it
 * again from that list. The list holds one reference to each item, which is what carries the
 * engine's items over the emptying.
 */
#include "shell/gtk/menus/context_menu.h"

#include <vector>

namespace shell::gtk {
namespace {

bool is_navigation(WebKitContextMenuAction action) {
  return action == WEBKIT_CONTEXT_MENU_ACTION_GO_BACK || action == WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD ||
         action == WEBKIT_CONTEXT_MENU_ACTION_STOP || action == WEBKIT_CONTEXT_MENU_ACTION_RELOAD;
}

// Each item made here starts owned, like the engine's items taken with a
// reference: the caller drops one reference of each.
WebKitContextMenuItem* owned(WebKitContextMenuItem* item) { return WEBKIT_CONTEXT_MENU_ITEM(g_object_ref_sink(item)); }

// The items that stay, with the window's Reload in place of the first
// navigation item and a separator only between two groups of items.
std::vector<WebKitContextMenuItem*> fitted_items(WebKitContextMenu* menu, GAction* reload) {
  std::vector<WebKitContextMenuItem*> kept;
  bool reload_placed = false;
  // Set by a separator after at least one kept item and used only when another kept item follows,
  // so none leads, trails or doubles. Back, Forward, separator, Copy, separator and a dropped item
  // become Reload, separator, Copy.
  bool separator_due = false;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (webkit_context_menu_item_is_separator(item)) {
      separator_due = !kept.empty();
      continue;
    }
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    WebKitContextMenuItem* replacement = nullptr;
    // Later navigation items fall through to keeps_context_menu_action, which lists none of them,
    // so they are dropped.
    if (is_navigation(action) && !reload_placed) {
      replacement = owned(webkit_context_menu_item_new_from_gaction(reload, "_Reload", nullptr));
      reload_placed = true;
    } else if (keeps_context_menu_action(action)) {
      replacement = WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item));
    }
    if (!replacement) continue;
    if (separator_due) kept.push_back(owned(webkit_context_menu_item_new_separator()));
    separator_due = false;
    kept.push_back(replacement);
  }
  return kept;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer reload) {
  const auto kept = fitted_items(menu, G_ACTION(reload));
  webkit_context_menu_remove_all(menu);
  for (WebKitContextMenuItem* item : kept) {
    webkit_context_menu_append(menu, item);
    g_object_unref(item);
  }
  // TRUE tells WebKit that the signal is handled, and no menu opens.
  return kept.empty();
}

}  // namespace

bool keeps_context_menu_action(WebKitContextMenuAction action) {
  // Actions not listed go, so one that a newer WebKit adds stays out until it is named here.
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:  // in this window, through the navigation policy
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR: return true;
    default: return false;
  }
}

void fit_context_menu(WebKitWebView* web_view, GAction* reload) {
  // The closure holds a reference to the action and drops it when the handler is disconnected, at
  // the latest with the view.
  g_signal_connect_data(
      web_view, "context-menu", G_CALLBACK(on_context_menu), g_object_ref(reload),
      [](gpointer reload, GClosure*) { g_object_unref(reload); }, GConnectFlags{});
}

}  // namespace shell::gtk
