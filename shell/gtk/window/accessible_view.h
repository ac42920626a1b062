#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

// Names the web view to a screen reader by its page's title. The engine's own
// object for the view has no name, so focus on it would be announced empty.
void name_view_by_its_page(WebKitWebView* web_view);

// While a screen reader runs, hands focus on to the page whenever the web view
// takes it (the window shown, a menu or a dialog closed) and when a page loads
// in the focused view. The engine announces only focus moving between the
// page's elements: focus on the view itself, or on a page with nothing focused,
// names no object of the page.
void keep_focus_in_the_page(WebKitWebView* web_view);

}  // namespace shell::gtk
