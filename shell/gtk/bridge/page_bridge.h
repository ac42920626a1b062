#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/bridge/dispatch.h"

namespace shell::gtk {

// What a window's page bridge is connected to.
struct PageBridge {
  std::string global_name;  // the page's global, e.g. "__APP_SHELL__"; empty for no bridge
  const Dispatcher* dispatcher = nullptr;
  // Told the label of a web view whose page went (navigation, reload, crash).
  std::function<void(const std::string& label)> page_gone;
};

// Gives top-level documents of `web_view` the bridge global. The message
// handler exists only in an isolated script world, which reads the caller's
// real location: page scripts can neither reach it nor forge what it reports.
void install_page_bridge(WebKitWebView* web_view, WebKitUserContentManager* content, const std::string& label,
                         const PageBridge& bridge);

// Hands an event (JSON text from encode_event) to the page in `web_view`, if
// that is `document` (as its calls name it).
void deliver_to_page(WebKitWebView* web_view, const std::string& document, const std::string& event);

}  // namespace shell::gtk
