#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

// When the web content process dies (crash, out of memory), loads `start_uri`
// again instead of leaving the view blank. Gives up after a few crashes in a
// short time, so a page that kills its process at once cannot loop forever.
void restart_after_crash(WebKitWebView* web_view, const std::string& start_uri);

}  // namespace shell::gtk
