// The page bridge's half in the web process, a web extension the engine loads
// into each of its web processes. At the start of every top-level document it
// defines the bridge global in the page's own world out of native functions,
// so there is nothing in the page for its scripts to replace or listen to:
// each call becomes a message to the window's side carrying the document's
// real location and id, and each event comes back once per document.
//
// The engine's web-extension header cannot be included together with the
// window's, so this file includes nothing of the window's side but the
// protocol and the limits.
#include <webkit2/webkit-web-extension.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shell/bridge/bridge_limits.h"
#include "shell/gtk/bridge/bridge_protocol.h"

namespace {

namespace protocol = shell::gtk::bridge_protocol;

// The global, built from the native functions `send` and `shown`. What it uses
// of the page's classes it takes before any of the page's scripts run, and it
// keeps its listeners where no prototype reaches. It returns the function that
// hands an event to the document's listeners.
//
// Each call's promise is made here rather than by native code, which would
// make a native function for every promise's executor: those go only with a
// full garbage collection, and hold memory the collector does not see.
constexpr char kPageScript[] = R"JS((function (globalName, send, shown) {
  "use strict";
  const PagePromise = Promise;
  const call = (name, args, handler, keep) => new PagePromise((resolve, reject) => {
    if (keep === undefined) send(resolve, reject, name, args);
    else send(resolve, reject, name, args, handler, keep);
  });
  const handlers = Object.create(null);  // by listener id
  const reportError = globalThis.reportError;
  // Reached from the global through `listen`, so that `deliver` lives as long as the document.
  const hooks = Object.create(null);
  hooks.keep = (id, handler) => { handlers[id] = handler; };
  hooks.deliver = (message) => {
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
  const api = Object.freeze({
    invoke: (name, args) => call(name, args === undefined ? {} : args),
    emit: (event, payload) => call("event.emit", {event, payload}),
    emitTo: (target, event, payload) => call("event.emit_to", {target, event, payload}),
    listen: (event, handler) => call("event.listen", {event}, handler, hooks.keep),
    unlisten: (id) => { delete handlers[id]; return call("event.unlisten", {id}); },
  });
  Object.defineProperty(globalThis, globalName, {value: api, enumerable: false});
  addEventListener("pageshow", (event) => { if (event.isTrusted) shown(); });
  return hooks.deliver;
}))JS";

struct Bridge {
  WebKitWebExtension* extension = nullptr;
  std::string global_name;
  std::string process;  // tells this process's documents from another's
  unsigned long long documents = 0;
};
Bridge bridge;

// A web page's documents: the one it shows, and how to reach each one's listeners.
struct PageDocuments {
  std::string shown;
  // The shown document's script context, kept: the engine would otherwise make
  // it afresh for every call and drop it again after the reply.
  JSCContext* shown_context = nullptr;
  std::map<std::string, JSCWeakValue*> deliverers;  // owned; weak, so a document can go

  PageDocuments() = default;
  PageDocuments(const PageDocuments&) = delete;
  PageDocuments& operator=(const PageDocuments&) = delete;
  ~PageDocuments() {
    if (shown_context) g_object_unref(shown_context);
    for (auto& [id, deliver] : deliverers) g_object_unref(deliver);
  }
  // Forgets the documents the engine has let go.
  void prune() {
    std::erase_if(deliverers, [](auto& entry) {
      JSCValue* value = jsc_weak_value_get_value(entry.second);
      if (value) {
        g_object_unref(value);
        return false;
      }
      g_object_unref(entry.second);
      return true;
    });
  }
};

constexpr char kDocumentsKey[] = "shell-bridge-documents";

PageDocuments& documents_of(WebKitWebPage* page) {
  auto* documents = static_cast<PageDocuments*>(g_object_get_data(G_OBJECT(page), kDocumentsKey));
  if (!documents) {
    documents = new PageDocuments;
    g_object_set_data_full(G_OBJECT(page), kDocumentsKey, documents,
                           [](gpointer documents) { delete static_cast<PageDocuments*>(documents); });
  }
  return *documents;
}

// One document of a page, which its native functions serve.
struct Document {
  Document(WebKitWebPage* page, WebKitFrame* frame, std::string id)
      : page(webkit_web_page_get_id(page)), id(std::move(id)) {
    g_weak_ref_init(&this->frame, frame);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document() { g_weak_ref_clear(&frame); }

  guint64 page;
  std::string id;
  mutable GWeakRef frame;  // its top-level frame, whose URI is the caller's location
};
using DocumentRef = std::shared_ptr<const Document>;

void delete_document_ref(gpointer ref) { delete static_cast<DocumentRef*>(ref); }

void tell_shown(WebKitWebPage* page, const std::string& document, JSCContext* context) {
  auto& documents = documents_of(page);
  documents.shown = document;
  g_object_ref(context);
  if (documents.shown_context) g_object_unref(documents.shown_context);
  documents.shown_context = context;
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(protocol::kShown, g_variant_new_string(document.c_str())), nullptr, nullptr,
      nullptr);
}

// A call waiting for its reply; after `event.listen`, `keep` takes the listener.
struct Pending {
  Pending(JSCValue* resolve, JSCValue* reject) : resolve(resolve), reject(reject) {}
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  JSCValue* resolve;
  JSCValue* reject;
  JSCValue* handler = nullptr;
  JSCValue* keep = nullptr;

  ~Pending() {
    for (JSCValue* value : {resolve, reject, handler, keep}) {
      if (value) g_object_unref(value);
    }
  }
};

void settle(JSCValue* function, JSCValue* value) {
  if (JSCValue* result = jsc_value_function_call(function, JSC_TYPE_VALUE, value, G_TYPE_NONE)) {
    g_object_unref(result);
  }
}

void reject_with(const Pending& pending, const char* text) {
  JSCValue* reason = jsc_value_new_string(jsc_value_get_context(pending.reject), text);
  settle(pending.reject, reason);
  g_object_unref(reason);
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
  if (!reply) {
    reject_with(*pending, error->message);
    g_error_free(error);
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply);
  const char* text = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                         ? g_variant_get_string(parameters, nullptr)
                         : "null";
  JSCContext* context = jsc_value_get_context(pending->resolve);
  JSCValue* value = jsc_value_new_from_json(context, text);
  if (g_strcmp0(webkit_user_message_get_name(reply), protocol::kResolved) == 0) {
    if (pending->keep) {
      if (JSCValue* kept = jsc_value_function_call(pending->keep, JSC_TYPE_VALUE, value, JSC_TYPE_VALUE,
                                                   pending->handler, G_TYPE_NONE)) {
        g_object_unref(kept);
      }
    }
    settle(pending->resolve, value);
  } else {
    settle(pending->reject, value);
  }
  g_object_unref(value);
  g_object_unref(reply);
}

// JSON text of `value`, as JSON.stringify gives it: nothing for what it leaves
// out (undefined, functions); an exception thrown meanwhile stays set on the context.
std::optional<std::string> json_of(JSCValue* value) {
  g_autofree char* text = jsc_value_to_json(value, 0);
  if (!text) return std::nullopt;
  return std::string(text);
}

// The call {"name":..,"args":..} as JSON.stringify would write it, or why it cannot be sent.
std::pair<std::string, std::string> write_call(JSCContext* context, JSCValue* name, JSCValue* args) {
  std::string call = "{";
  const std::pair<const char*, JSCValue*> fields[] = {{"name", name}, {"args", args}};
  for (auto [field, value] : fields) {
    auto json = json_of(value);
    if (JSCException* exception = jsc_context_get_exception(context)) {
      g_autofree char* text = jsc_exception_to_string(exception);
      jsc_context_clear_exception(context);
      return {"", text};
    }
    if (!json) continue;
    call += std::string(call.size() > 1 ? "," : "") + "\"" + field + "\":" + *json;
  }
  call += "}";
  if (call.size() > shell::kMaxCallBytes) return {"", std::string(shell::kCallTooLarge)};
  return {std::move(call), ""};
}

// Sends a call, from its promise's executor in the page script: (resolve,
// reject, name, args), and for event.listen (handler, keep) after them. Its
// reply settles the promise.
void on_send(GPtrArray* arguments, gpointer data) {
  const Document& document = **static_cast<DocumentRef*>(data);
  if (arguments->len < 4) return;
  auto argument = [arguments](guint i) { return JSC_VALUE(arguments->pdata[i]); };
  auto pending = std::make_unique<Pending>(JSC_VALUE(g_object_ref(argument(0))), JSC_VALUE(g_object_ref(argument(1))));
  if (arguments->len >= 6) {
    pending->handler = JSC_VALUE(g_object_ref(argument(4)));
    pending->keep = JSC_VALUE(g_object_ref(argument(5)));
  }
  auto [call, failure] = write_call(jsc_value_get_context(argument(0)), argument(2), argument(3));
  WebKitWebPage* page = webkit_web_extension_get_page(bridge.extension, document.page);
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&document.frame));
  if (!failure.empty() || !page || !frame) {
    reject_with(*pending, failure.empty() ? "the page is gone" : failure.c_str());
    if (frame) g_object_unref(frame);
    return;
  }
  const char* uri = webkit_frame_get_uri(frame);
  GVariant* parameters = g_variant_new(protocol::kCallParameters, uri ? uri : "", document.id.c_str(), call.c_str());
  g_object_unref(frame);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(protocol::kCall, parameters), nullptr, on_reply,
                                       pending.release());
}

void on_shown(gpointer data) {
  const Document& document = **static_cast<DocumentRef*>(data);
  if (WebKitWebPage* page = webkit_web_extension_get_page(bridge.extension, document.page)) {
    if (documents_of(page).shown != document.id) tell_shown(page, document.id, jsc_context_get_current());
  }
}

std::string new_document_id() { return bridge.process + "-" + std::to_string(++bridge.documents); }

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;  // frames get no bridge
  auto document = std::make_shared<const Document>(page, frame, new_document_id());
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* send = jsc_value_new_function_variadic(context, "send", G_CALLBACK(on_send), new DocumentRef(document),
                                                   delete_document_ref, G_TYPE_NONE);
  JSCValue* shown = jsc_value_new_function(context, "shown", G_CALLBACK(on_shown), new DocumentRef(document),
                                           delete_document_ref, G_TYPE_NONE, 0);
  JSCValue* install = jsc_context_evaluate_with_source_uri(context, kPageScript, -1, "shell-bridge:page", 1);
  JSCValue* deliver = jsc_value_function_call(install, G_TYPE_STRING, bridge.global_name.c_str(), JSC_TYPE_VALUE, send,
                                              JSC_TYPE_VALUE, shown, G_TYPE_NONE);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    g_autofree char* text = jsc_exception_to_string(exception);
    g_warning("the page bridge could not be set up: %s", text);
    jsc_context_clear_exception(context);
  }
  auto& documents = documents_of(page);
  documents.prune();
  if (deliver && jsc_value_is_function(deliver)) documents.deliverers[document->id] = jsc_weak_value_new(deliver);
  for (JSCValue* value : {send, shown, install, deliver}) {
    if (value) g_object_unref(value);
  }
  tell_shown(page, document->id, context);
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
  auto& documents = documents_of(page);
  auto found = documents.deliverers.find(document);
  if (documents.shown == document && found != documents.deliverers.end()) {
    if (JSCValue* deliver = jsc_weak_value_get_value(found->second)) {
      JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(deliver), event);
      settle(deliver, value);
      g_object_unref(value);
      g_object_unref(deliver);
    }
  }
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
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
