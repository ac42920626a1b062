#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

// When the web content process dies (crash, out of memory), loads `start_uri`
// again instead of leaving the view blank. After a few crashes in a short time
// it stops, so that a page that kills its process at once cannot loop forever,
// says why on standard error and shows `notice_html` instead; reloading the
// notice (its Retry) loads `start_uri` and starts counting crashes afresh. When
// the process dies while the notice loads, the notice is tried again a few
// times, seconds apart; after that a reload of the view is the way out.
void restart_after_crash(WebKitWebView* web_view, const std::string& start_uri, const std::string& notice_html);

}  // namespace shell::gtk
