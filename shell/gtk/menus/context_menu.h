#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

// Whether an item of the engine's own context menu stays: those that edit,
// copy, check spelling or follow a link in place. Items that would leave the
// page, make a window, download, inspect or only repeat the menu bar go.
bool keeps_context_menu_action(WebKitContextMenuAction action);

// Trims the context menus of `web_view` to the items that stay, with `reload`
// where the engine offers its navigation items. A menu left empty is not shown.
void fit_context_menu(WebKitWebView* web_view, GAction* reload);

}  // namespace shell::gtk
