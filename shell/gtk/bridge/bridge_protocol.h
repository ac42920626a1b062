#pragma once
// The messages between the page bridge's two halves: the web process's
// extension (page_extension.cpp) and the window's side (page_bridge.cpp).
// Each is a WebKitUserMessage of this name with these parameters.

namespace shell::gtk::bridge_protocol {

// Page to window, replied to: (document id, call JSON). Where the call comes
// from is for the window to know: it judges the call by what it committed for
// that document.
inline constexpr char kCall[] = "shell-bridge.call";
inline constexpr char kCallParameters[] = "(ss)";
// The reply's names; its parameter is JSON text: the value, or the error text as a string.
inline constexpr char kResolved[] = "shell-bridge.resolved";
inline constexpr char kRejected[] = "shell-bridge.rejected";

// Page to window: (document id, the document's URI), which the web view now
// shows. Sent when a document's window object is made and when it comes back
// from the back/forward cache, before any of its calls. The window binds the
// id to a load it committed of that URI.
inline constexpr char kShown[] = "shell-bridge.shown";
inline constexpr char kShownParameters[] = "(ss)";

// Window to page: (document id, event JSON as encode_event writes it), for the
// document's listeners, if the web view still shows it.
inline constexpr char kEvent[] = "shell-bridge.event";
inline constexpr char kEventParameters[] = "(ss)";

}  // namespace shell::gtk::bridge_protocol
