#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

// Names the web view to a screen reader by its page's title. The engine's own
// object for the view has no name, so focus on it would be announced empty.
void name_view_by_its_page(WebKitWebView* web_view);

}  // namespace shell::gtk
