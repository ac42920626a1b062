// The page bridge's half in the web process, a web extension the engine loads
// into each of its web processes. At the start of every top-level document it
// defines the bridge global in the page's own world out of native functions,
// so there is nothing in the page for its scripts to replace or listen to:
// each call becomes a message to the window's side carrying the document's id,
// and each event comes back once per document. The window knows where each
// document comes from by itself (page_bridge.cpp).
//
// The engine's web-extension header cannot be included together with the
// window's, so this file includes nothing of the window's side but the
// protocol and the limits.
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "shell/bridge/bridge_limits.h"
#include "shell/gtk/bridge/bridge_protocol.h"

namespace {

namespace protocol = shell::gtk::bridge_protocol;

// The global, built from the native functions `send` and `shown`. What it uses
// of the page's classes it takes before any of the page's scripts run, and it
// keeps its listeners and waiting calls where no prototype reaches. It returns
// `receive`, through which the window's side settles calls and hands events
// to the document's listeners.
//
// Calls are written and their answers read here, and wait here by number: the
// native side then handles two plain values a call rather than the call's
// functions and arguments, each of which it would have to wrap and hold.
constexpr char kPageScript[] = R"JS((function (globalName, send, shown) {
  "use strict";
  const PagePromise = Promise;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const create = Object.create;
  const toText = String;
  const reportError = globalThis.reportError;
  const handlers = create(null);  // by listener id
  const waiting = create(null);   // by call number, reused once answered
  const unused = create(null);
  let unusedCount = 0;
  let numbers = 0;
  const describe = (error) => {
    try {
      return toText(error);
    } catch (ignored) {
      return "the call cannot be written as JSON";
    }
  };
  const call = (name, args, handler) => new PagePromise((resolve, reject) => {
    const message = create(null);
    message.name = name;
    message.args = args;
    let text;
    try {
      text = stringify(message);
    } catch (error) {
      reject(describe(error));
      return;
    }
    const number = unusedCount > 0 ? unused[--unusedCount] : numbers++;
    waiting[number] = {resolve, reject, handler};
    send(number, text);
  });
  const deliver = (message) => {
    const ids = message.ids;
    for (let i = 0; i < ids.length; i++) {
      const handler = handlers[ids[i]];
      if (handler === undefined) continue;
      try {
        handler({event: message.event, id: ids[i], payload: message.payload});
      } catch (error) {
        if (reportError) reportError(error);
      }
    }
  };
  // kind: 0 resolves call `number` with the JSON `text`, 1 rejects it, 2 is an event.
  const receive = (kind, number, text) => {
    if (kind === 2) return deliver(parse(text));
    const waiter = waiting[number];
    if (waiter === undefined) return;
    waiting[number] = undefined;
    unused[unusedCount++] = number;
    const value = parse(text);
    if (kind === 1) return waiter.reject(value);
    if (waiter.handler !== undefined) handlers[value] = waiter.handler;
    waiter.resolve(value);
  };
  const api = Object.freeze({
    invoke: (name, args) => call(name, args === undefined ? {} : args),
    emit: (event, payload) => call("event.emit", {event, payload}),
    emitTo: (target, event, payload) => call("event.emit_to", {target, event, payload}),
    listen: (event, handler) => call("event.listen", {event}, handler),
    unlisten: (id) => { delete handlers[id]; return call("event.unlisten", {id}); },
  });
  Object.defineProperty(globalThis, globalName, {value: api, enumerable: false});
  // Also keeps `receive` as long as the document, in the back/forward cache too.
  addEventListener("pageshow", (event) => { if (event.isTrusted) shown(receive); });
  return receive;
}))JS";

// What `receive` is told.
enum class Received { resolved = 0, rejected = 1, event = 2 };

struct Bridge {
  WebKitWebExtension* extension = nullptr;
  std::string global_name;
  std::string process;  // tells this process's documents from another's
  unsigned long long documents = 0;
};
Bridge bridge;

// One document of a page, which its native functions serve.
struct Document {
  Document(WebKitWebPage* page, std::string id) : page(webkit_web_page_get_id(page)), id(std::move(id)) {}
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() {
    if (receiver) g_object_unref(receiver);
  }

  guint64 page;
  std::string id;
  JSCWeakValue* receiver = nullptr;  // its `receive`; weak, so that the document can go
};
using DocumentRef = std::shared_ptr<Document>;

void delete_document_ref(gpointer ref) { delete static_cast<DocumentRef*>(ref); }

// The document a web page shows, and its `receive`, held while it is shown.
struct ShownDocument {
  ShownDocument() = default;
  ShownDocument(const ShownDocument&) = delete;
  ShownDocument& operator=(const ShownDocument&) = delete;
  ~ShownDocument() {
    if (receiver) g_object_unref(receiver);
    if (dom) g_object_unref(dom);
  }

  std::string id;
  JSCValue* receiver = nullptr;  // none for a document whose scripts may not run
  GObject* dom = nullptr;        // held, so that no later document takes its address
};

constexpr char kShownKey[] = "shell-bridge-shown";

ShownDocument& shown_in(WebKitWebPage* page) {
  auto* shown = static_cast<ShownDocument*>(g_object_get_data(G_OBJECT(page), kShownKey));
  if (!shown) {
    shown = new ShownDocument;
    g_object_set_data_full(G_OBJECT(page), kShownKey, shown,
                           [](gpointer shown) { delete static_cast<ShownDocument*>(shown); });
  }
  return *shown;
}

// The page's current DOM document, to tell one document from the next. The
// engine keeps the same object for a document while anything holds it.
GObject* dom_document_of(WebKitWebPage* page) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return G_OBJECT(webkit_web_page_get_dom_document(page));
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// The document's own URI, which the window matches to a load it committed. The
// page's URI would not do: it is the last one requested, even when that load
// was stopped or failed.
std::string uri_of(GObject* dom) {
  if (!dom) return {};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_autofree char* uri = webkit_dom_document_get_url(WEBKIT_DOM_DOCUMENT(dom));
  G_GNUC_END_IGNORE_DEPRECATIONS
  return uri ? uri : "";
}

void tell_shown(WebKitWebPage* page, const std::string& document, JSCValue* receiver) {
  auto& shown = shown_in(page);
  if (shown.id == document) return;
  shown.id = document;
  if (receiver) g_object_ref(receiver);
  if (shown.receiver) g_object_unref(shown.receiver);
  shown.receiver = receiver;
  GObject* dom = dom_document_of(page);
  if (dom) g_object_ref(dom);
  if (shown.dom) g_object_unref(shown.dom);
  shown.dom = dom;
  const std::string uri = uri_of(dom);
  webkit_web_page_send_message_to_view(
      page,
      webkit_user_message_new(protocol::kShown,
                              g_variant_new(protocol::kShownParameters, document.c_str(), uri.c_str())),
      nullptr, nullptr, nullptr);
}

// Hands `text` to a document's `receive`.
void hand_to(JSCValue* receiver, Received kind, guint number, const char* text) {
  if (JSCValue* result = jsc_value_function_call(receiver, G_TYPE_INT, static_cast<int>(kind), G_TYPE_UINT, number,
                                                 G_TYPE_STRING, text, G_TYPE_NONE)) {
    g_object_unref(result);
  }
}

void reject_now(JSCValue* receiver, guint number, const char* reason) {
  JSCValue* text = jsc_value_new_string(jsc_value_get_context(receiver), reason);
  g_autofree char* json = jsc_value_to_json(text, 0);
  g_object_unref(text);
  hand_to(receiver, Received::rejected, number, json);
}

// A call waiting for its reply, holding the calling document's `receive`.
struct Pending {
  JSCValue* receiver;
  guint number;
};

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
  if (!reply) {
    reject_now(pending->receiver, pending->number, error->message);
    g_error_free(error);
  } else {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    const char* text = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                           ? g_variant_get_string(parameters, nullptr)
                           : "null";
    const bool resolved = g_strcmp0(webkit_user_message_get_name(reply), protocol::kResolved) == 0;
    hand_to(pending->receiver, resolved ? Received::resolved : Received::rejected, pending->number, text);
    g_object_unref(reply);
  }
  g_object_unref(pending->receiver);
}

// The calling document's `receive`, a new reference; none once the document is gone.
JSCValue* receiver_of(WebKitWebPage* page, const Document& document) {
  const auto& shown = shown_in(page);
  if (shown.id == document.id && shown.receiver) return JSC_VALUE(g_object_ref(shown.receiver));
  return document.receiver ? jsc_weak_value_get_value(document.receiver) : nullptr;
}

// Sends call `number`, the JSON `call` the page script wrote. Its reply settles it.
void on_send(guint number, const char* call, gpointer data) {
  const Document& document = **static_cast<DocumentRef*>(data);
  WebKitWebPage* page = webkit_web_extension_get_page(bridge.extension, document.page);
  JSCValue* receiver = page ? receiver_of(page, document) : nullptr;
  if (!receiver) return;  // the document is going
  if (std::strlen(call) > shell::kMaxCallBytes) {
    reject_now(receiver, number, shell::kCallTooLarge.data());
    g_object_unref(receiver);
    return;
  }
  GVariant* parameters = g_variant_new(protocol::kCallParameters, document.id.c_str(), call);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(protocol::kCall, parameters), nullptr, on_reply,
                                       new Pending{receiver, number});
}

// A document shown, on its first `pageshow` or back from the back/forward cache.
void on_shown(JSCValue* receiver, gpointer data) {
  const Document& document = **static_cast<DocumentRef*>(data);
  if (WebKitWebPage* page = webkit_web_extension_get_page(bridge.extension, document.page)) {
    tell_shown(page, document.id, receiver);
  }
}

std::string new_document_id() { return bridge.process + "-" + std::to_string(++bridge.documents); }

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;  // frames get no bridge
  auto document = std::make_shared<Document>(page, new_document_id());
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* send = jsc_value_new_function(context, "send", G_CALLBACK(on_send), new DocumentRef(document),
                                          delete_document_ref, G_TYPE_NONE, 2, G_TYPE_UINT, G_TYPE_STRING);
  JSCValue* shown = jsc_value_new_function(context, "shown", G_CALLBACK(on_shown), new DocumentRef(document),
                                           delete_document_ref, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  JSCValue* install = jsc_context_evaluate_with_source_uri(context, kPageScript, -1, "shell-bridge:page", 1);
  JSCValue* receive = jsc_value_function_call(install, G_TYPE_STRING, bridge.global_name.c_str(), JSC_TYPE_VALUE, send,
                                              JSC_TYPE_VALUE, shown, G_TYPE_NONE);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    g_autofree char* text = jsc_exception_to_string(exception);
    g_warning("the page bridge could not be set up: %s", text);
    jsc_context_clear_exception(context);
  }
  const bool installed = receive && jsc_value_is_function(receive);
  if (installed) document->receiver = jsc_weak_value_new(receive);
  tell_shown(page, document->id, installed ? receive : nullptr);
  for (JSCValue* value : {send, shown, install, receive}) {
    if (value) g_object_unref(value);
  }
  g_object_unref(context);
}

// An event for the listeners of one of the page's documents, if it is still shown.
gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), protocol::kEvent) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kEventParameters))) return TRUE;
  const char* document = nullptr;
  const char* event = nullptr;
  g_variant_get(parameters, "(&s&s)", &document, &event);
  const auto& shown = shown_in(page);
  if (shown.id == document && shown.receiver) hand_to(shown.receiver, Received::event, 0, event);
  return TRUE;
}

// A document whose scripts may not run (sandboxed by its Content-Security-Policy)
// gets no window object: it is told as shown, without a bridge, once it has loaded.
void on_document_loaded(WebKitWebPage* page, gpointer) {
  if (dom_document_of(page) != shown_in(page).dom) tell_shown(page, new_document_id(), nullptr);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
  g_signal_connect(page, "document-loaded", G_CALLBACK(on_document_loaded), nullptr);
}

}  // namespace

// The initialization data is the global's name, a string; without one, pages get no bridge.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  auto* name = const_cast<GVariant*>(data);
  if (!name || !g_variant_is_of_type(name, G_VARIANT_TYPE_STRING)) return;
  bridge.extension = extension;
  bridge.global_name = g_variant_get_string(name, nullptr);
  if (bridge.global_name.empty()) return;
  bridge.process = std::to_string(g_random_int()) + "." + std::to_string(g_random_int());
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
