#include "shell/gtk/bridge/page_bridge.h"

#include "shell/bridge/bridge_messages.h"

namespace shell::gtk {
namespace {

constexpr const char* kWorld = "shell-bridge";
constexpr const char* kHandler = "shellBridge";

// Both halves take what they use from the document when it starts: a
// document's named elements (<img name="dispatchEvent">) shadow its members in
// every script world, and a page may replace the prototypes' methods in its own.

// The isolated world's half: forwards the page's calls with the document's
// real location and a name for the document made here, and hands answers and
// the document's own events back. The two worlds share only DOM events, whose
// string details cross between them. A call goes to native code as
// "<location>\n<document>\n<call>": neither a serialized URL nor the name holds
// a line feed, and the engine hands over one string more cheaply than an
// object. A call too large for native code is answered here, without crossing.
constexpr std::string_view kIsolatedScript = R"JS((() => {
  const doc = document;
  const name = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(16)).join("-");
  const dispatch = Function.prototype.call.bind(EventTarget.prototype.dispatchEvent);
  const on = Function.prototype.call.bind(EventTarget.prototype.addEventListener);
  const Custom = CustomEvent;
  const handler = window.webkit.messageHandlers.shellBridge;
  const answer = (text) => dispatch(doc, new Custom("shell-bridge:answer", {detail: text}));
  on(doc, "shell-bridge:call", (event) => {
    const call = event.detail;
    if (typeof call !== "string") return;
    const space = call.indexOf(" ");
    // No more UTF-16 units than native code accepts UTF-8 bytes: a lower bound of its length there.
    if (call.length - space - 1 > MAX_CALL_BYTES) {
      const id = Number(call.slice(0, space));
      if (space > 0 && Number.isSafeInteger(id) && id > 0) answer(JSON.stringify({id, error: TOO_LARGE}));
      return;
    }
    handler.postMessage(location.href + "\n" + name + "\n" + call).then(answer, () => {});
  });
  window.shellBridgeDeliver = (to, text) => { if (to === name) answer(text); };
})();
)JS";

// The page world's half: the global pages call. A call is sent as
// "<id> <json>"; its answer or an event comes back as JSON.
constexpr std::string_view kPageScript = R"JS((() => {
  const doc = document;
  const dispatch = Function.prototype.call.bind(EventTarget.prototype.dispatchEvent);
  const on = Function.prototype.call.bind(EventTarget.prototype.addEventListener);
  const Custom = CustomEvent;
  const pending = new Map();
  const handlers = new Map();
  let lastId = 0;
  const send = (name, args) => new Promise((resolve, reject) => {
    const id = ++lastId;
    const call = JSON.stringify({name, args: args === undefined ? {} : args});
    pending.set(id, {resolve, reject});
    dispatch(doc, new Custom("shell-bridge:call", {detail: id + " " + call}));
  });
  on(doc, "shell-bridge:answer", (event) => {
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

// Writes `value` as a script literal in place of `placeholder`.
void fill_in(std::string& script, std::string_view placeholder, const nlohmann::json& value) {
  script.replace(script.find(placeholder), placeholder.size(), to_json_text(value));
}

struct Connection {
  std::string label;
  PageBridge bridge;
};

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& connection = *static_cast<Connection*>(data);
  if (!jsc_value_is_string(message)) return FALSE;
  g_autofree char* text = jsc_value_to_string(message);
  const std::string_view posted(text);
  const auto location_end = posted.find('\n');
  if (location_end == std::string_view::npos) return FALSE;
  const auto document_end = posted.find('\n', location_end + 1);
  if (document_end == std::string_view::npos) return FALSE;
  auto envelope = open_envelope(posted.substr(document_end + 1));
  if (!envelope) return FALSE;  // nobody to answer: the page's own script always sends an id
  Caller caller{connection.label, connection.label, std::string(posted.substr(0, location_end)),
                std::string(posted.substr(location_end + 1, document_end - location_end - 1))};
  const std::string answer_text = connection.bridge.dispatcher->reply(*envelope, caller);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), answer_text.c_str());
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// What a page holds (its resources, and a menu it put up) goes with the page;
// its listeners stay with its document.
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
  std::string isolated_script(kIsolatedScript);
  fill_in(isolated_script, "MAX_CALL_BYTES", kMaxCallBytes);
  fill_in(isolated_script, "TOO_LARGE", std::string(kCallTooLarge));
  add_script(content, isolated_script, kWorld);
  std::string page_script(kPageScript);
  fill_in(page_script, "GLOBAL_NAME", bridge.global_name);
  add_script(content, page_script, nullptr);
}

void deliver_to_page(WebKitWebView* web_view, const std::string& document, const std::string& event) {
  const std::string script = "shellBridgeDeliver(" + to_json_text(document) + "," + to_json_text(event) + ")";
  webkit_web_view_evaluate_javascript(web_view, script.c_str(), static_cast<gssize>(script.size()), kWorld, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace shell::gtk
