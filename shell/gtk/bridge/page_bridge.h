#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/bridge/dispatch.h"

namespace shell::gtk {

// What a window's page bridge is connected to.
struct PageBridge {
  const Dispatcher* dispatcher = nullptr;
  // Told the label of a web view and the document it now shows: its id, or
  // nothing when it shows none of the bridge's (its web process ended).
  std::function<void(const std::string& label, const std::optional<std::string>& document)> document_shown;
};

// Answers the calls of `web_view`'s top-level documents, which the web-process
// extension (page_extension.cpp) sends with the document's real location and
// id, and follows which document the web view shows: a call from any other is
// refused unread.
void install_page_bridge(WebKitWebView* web_view, const std::string& label, const PageBridge& bridge);

// Hands an event (JSON text from encode_event) to the page in `web_view`, if
// it still shows `document`.
void deliver_to_page(WebKitWebView* web_view, const std::string& document, const std::string& event);

}  // namespace shell::gtk
