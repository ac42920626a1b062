#pragma once
// The messages between the page bridge's two halves: the web process's
// extension (page_extension.cpp) and the window's side (page_bridge.cpp).
// Each is a WebKitUserMessage of this name with these parameters.

namespace shell::gtk::bridge_protocol {

// Page to window, replied to: (frame URI, document id, call JSON).
inline constexpr char kCall[] = "shell-bridge.call";
inline constexpr char kCallParameters[] = "(sss)";
// The reply's names; its parameter is JSON text: the value, or the error text as a string.
inline constexpr char kResolved[] = "shell-bridge.resolved";
inline constexpr char kRejected[] = "shell-bridge.rejected";

// Page to window: document id, which the web view now shows. Sent when a
// document's window object is made and when it comes back from the
// back/forward cache, before any of its calls.
inline constexpr char kShown[] = "shell-bridge.shown";

// Window to page: (document id, event JSON as encode_event writes it), for the
// document's listeners, if the web view still shows it.
inline constexpr char kEvent[] = "shell-bridge.event";
inline constexpr char kEventParameters[] = "(ss)";

}  // namespace shell::gtk::bridge_protocol
