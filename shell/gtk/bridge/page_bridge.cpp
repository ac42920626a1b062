#include "shell/gtk/bridge/page_bridge.h"

#include "shell/bridge/bridge_messages.h"

namespace shell::gtk {
namespace {

constexpr const char* kWorld = "shell-bridge";
constexpr const char* kHandler = "shellBridge";

// The isolated world's half: forwards the page's calls with the document's
// real location, and hands answers and events back. The two worlds share only
// DOM events, whose string details cross between them. A call goes to native
// code as "<location>\n<call>": a serialized URL never holds a line feed, and
// the engine hands over one string more cheaply than an object.
constexpr std::string_view kIsolatedScript = R"JS((() => {
  const handler = window.webkit.messageHandlers.shellBridge;
  const answer = (text) => document.dispatchEvent(new CustomEvent("shell-bridge:answer", {detail: text}));
  document.addEventListener("shell-bridge:call", (event) => {
    if (typeof event.detail !== "string") return;
    handler.postMessage(location.href + "\n" + event.detail).then(answer, () => {});
  });
  window.shellBridgeDeliver = answer;
})();
)JS";

// The page world's half: the global pages call. A call is sent as
// "<id> <json>"; its answer or an event comes back as JSON.
constexpr std::string_view kPageScript = R"JS((() => {
  const pending = new Map();
  const handlers = new Map();
  let lastId = 0;
  const send = (name, args) => new Promise((resolve, reject) => {
    const id = ++lastId;
    const call = JSON.stringify({name, args: args === undefined ? {} : args});
    pending.set(id, {resolve, reject});
    document.dispatchEvent(new CustomEvent("shell-bridge:call", {detail: id + " " + call}));
  });
  document.addEventListener("shell-bridge:answer", (event) => {
    if (typeof event.detail !== "string") return;
    const message = JSON.parse(event.detail);
    if ("listener" in message) {
      const handler = handlers.get(message.listener);
      if (handler) handler({event: message.event, id: message.listener, payload: message.payload});
      return;
    }
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if ("error" in message) call.reject(message.error); else call.resolve(message.value);
  });
  const api = Object.freeze({
    invoke: (name, args) => send(name, args),
    emit: (event, payload) => send("event.emit", {event, payload}),
    emitTo: (target, event, payload) => send("event.emit_to", {target, event, payload}),
    listen: (event, handler) => send("event.listen", {event}).then((id) => { handlers.set(id, handler); return id; }),
    unlisten: (id) => { handlers.delete(id); return send("event.unlisten", {id}); },
  });
  Object.defineProperty(window, GLOBAL_NAME, {value: api, enumerable: false});
})();
)JS";

struct Connection {
  std::string label;
  PageBridge bridge;
};

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& connection = *static_cast<Connection*>(data);
  if (!jsc_value_is_string(message)) return FALSE;
  g_autofree char* text = jsc_value_to_string(message);
  const std::string_view posted(text);
  const auto newline = posted.find('\n');
  if (newline == std::string_view::npos) return FALSE;
  auto envelope = open_envelope(posted.substr(newline + 1));
  if (!envelope) return FALSE;  // nobody to answer: the page's own script always sends an id
  Caller caller{connection.label, connection.label, std::string(posted.substr(0, newline))};
  auto request = decode_request(envelope->body);
  const CommandResult result =
      request ? connection.bridge.dispatcher->call(*request, caller) : CommandResult(request.error());
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), encode_reply(envelope->id, result).c_str());
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// What a page holds (listeners, resources) goes with the page.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  const auto& connection = *static_cast<Connection*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) connection.bridge.page_gone(connection.label);
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  const auto& connection = *static_cast<Connection*>(data);
  connection.bridge.page_gone(connection.label);
}

void add_script(WebKitUserContentManager* content, std::string_view source, const char* world) {
  const std::string text(source);
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void delete_connection(gpointer connection, GClosure*) { delete static_cast<Connection*>(connection); }

}  // namespace

void install_page_bridge(WebKitWebView* web_view, WebKitUserContentManager* content, const std::string& label,
                         const PageBridge& bridge) {
  if (bridge.global_name.empty()) return;
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, kWorld);
  g_signal_connect_data(content, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                        G_CALLBACK(on_call), new Connection{label, bridge}, delete_connection, GConnectFlags{});
  auto* page = new Connection{label, bridge};
  g_signal_connect_data(web_view, "load-changed", G_CALLBACK(on_load_changed), page, delete_connection,
                        GConnectFlags{});
  g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), page);
  add_script(content, kIsolatedScript, kWorld);
  constexpr std::string_view kPlaceholder = "GLOBAL_NAME";
  std::string page_script(kPageScript);
  page_script.replace(page_script.find(kPlaceholder), kPlaceholder.size(), to_json_text(bridge.global_name));
  add_script(content, page_script, nullptr);
}

void deliver_to_page(WebKitWebView* web_view, const std::string& event) {
  const std::string script = "shellBridgeDeliver(" + to_json_text(event) + ")";
  webkit_web_view_evaluate_javascript(web_view, script.c_str(), static_cast<gssize>(script.size()), kWorld, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace shell::gtk
