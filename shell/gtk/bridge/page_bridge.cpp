/*
 * Connects a web view's pages to the dispatcher, judging each call by the document record rather
 * than by what the page says of itself. Messages, committed loads and process ends all reach one
 * Connection per web view. Whenever notices, commits, expiries or process ends touch the record,
 * follow_record passes on the document now shown, retries the held calls and resets the timer. A
 * call is answered at once if its document's standing is known, and held otherwise. Events travel
 * the other way, to the shown document only.
 */
#include "shell/gtk/bridge/page_bridge.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "shell/bridge/bridge_messages.h"
#include "shell/bridge/document_record.h"
#include "shell/bridge/resource_table.h"
#include "shell/gtk/bridge/bridge_protocol.h"

namespace shell::gtk {
namespace {

namespace protocol = bridge_protocol;
using Clock = DocumentRecord::Clock;
using Kind = DocumentRecord::Standing::Kind;

constexpr char kConnectionKey[] = "shell-page-bridge";
// Calls of documents whose notice waits for its commit wait with it, up to this many.
constexpr std::size_t kMaxWaitingCalls = 64;

// Owned by the web view as object data, while the signal handlers and the timer hold plain
// pointers to it. The destructor removes the timer so that it can't fire on a deleted connection.
struct Connection {
  ~Connection() {
    if (expiry) g_source_remove(expiry);
  }

  std::string label;
  PageBridge bridge;
  DocumentRecord record = {};
  // Empty stands for no document, so nothing is reported until a first one is shown.
  std::string shown = {};                    // what document_shown was last told
  // Each entry owns one reference, released when the call is answered or the connection deleted.
  std::vector<GObject*> waiting_calls = {};  // WebKitUserMessage, held until their document is known
  guint expiry = 0;                          // the timer for the oldest waiting notice
  bool contradicted = false;                 // said once on standard error
};

void reply_with(WebKitUserMessage* message, const Answer& answer) {
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(answer.resolved ? protocol::kResolved : protocol::kRejected,
                                                         g_variant_new_string(answer.json.c_str())));
}

void refuse(WebKitUserMessage* message, std::string_view reason) {
  reply_with(message, encode_answer(Error{std::string(reason)}));
}

bool is_call(GVariant* parameters) {
  return parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kCallParameters));
}

// The string is borrowed from the message and lives no longer than it. The parameters must have
// passed is_call, since their type is not checked again here.
const char* document_of_call(WebKitUserMessage* message) {
  const char* document = nullptr;
  g_variant_get_child(webkit_user_message_get_parameters(message), 0, "&s", &document);
  return document;
}

// Answers a call whose document the record knows; returns false while it waits.
bool judge_call(Connection& connection, WebKitUserMessage* message) {
  const char* document = document_of_call(message);
  const auto standing = connection.record.standing(document);
  switch (standing.kind) {
    case Kind::waiting: return false;
    case Kind::unknown:
    case Kind::left:
      // Sent as its document left (from `pagehide`, say) or by no document the
      // window committed: it may create nothing, whatever its rights were.
      refuse(message, kDocumentNotShown);
      return true;
    case Kind::shown: break;
  }
  const char* call = nullptr;
  g_variant_get_child(webkit_user_message_get_parameters(message), 1, "&s", &call);
  // The URI is the record's, not one sent with the call, so a page cannot choose the address its
  // rights are judged by.
  const Caller caller{connection.label, connection.label, std::string(standing.uri), document};
  // Kept until answered: some operations answer after this returns.
  std::shared_ptr<WebKitUserMessage> kept(WEBKIT_USER_MESSAGE(g_object_ref(message)), g_object_unref);
  connection.bridge.dispatcher->reply(call, caller,
                                      [kept = std::move(kept)](Answer answer) { reply_with(kept.get(), answer); });
  return true;
}

void answer_call(Connection& connection, WebKitUserMessage* message) {
  // Must come before judge_call, which reads the parameters without checking their type.
  if (!is_call(webkit_user_message_get_parameters(message))) {
    refuse(message, "the call is not a bridge call");
    return;
  }
  if (judge_call(connection, message)) return;
  // Only calls that would have to wait count towards the limit: with 64 held, a 65th is refused,
  // while a call from the shown document still goes through.
  if (connection.waiting_calls.size() >= kMaxWaitingCalls) {
    refuse(message,
           "at most " + std::to_string(kMaxWaitingCalls) + " calls may wait for their document's load to be committed");
    return;
  }
  // The extra reference keeps the message alive after the signal handler returns, so it can still
  // be replied to.
  connection.waiting_calls.push_back(G_OBJECT(g_object_ref(message)));
}

void schedule_expiry(Connection& connection);

// Brings document_shown and the waiting calls up to date with the record.
void follow_record(Connection& connection) {
  // Reported before the held calls are judged: a resource table still set to the previous document
  // would refuse what those calls try to add.
  if (connection.record.shown() != connection.shown) {
    connection.shown = connection.record.shown();
    connection.bridge.document_shown(connection.label,
                                     connection.shown.empty() ? std::nullopt : std::optional(connection.shown));
  }
  // Judging a call also answers it, so a message leaves the list and loses its reference exactly
  // when its reply is settled.
  std::erase_if(connection.waiting_calls, [&](GObject* message) {
    if (!judge_call(connection, WEBKIT_USER_MESSAGE(message))) return false;
    g_object_unref(message);
    return true;
  });
  schedule_expiry(connection);
}

void say_contradicted(Connection& connection) {
  if (connection.contradicted) return;
  connection.contradicted = true;
  g_printerr("%s: the web process of window \"%s\" named a document the window did not load; its calls are refused\n",
             g_get_prgname(), connection.label.c_str());
}

gboolean on_expiry(gpointer data) {
  auto& connection = *static_cast<Connection*>(data);
  // This source ends when the function returns, so its id is cleared before schedule_expiry could
  // try to remove it.
  connection.expiry = 0;
  // Notices that ran out of time are reported like refused ones, then the held calls are judged
  // again.
  if (connection.record.expire(Clock::now()) > 0) say_contradicted(connection);
  follow_record(connection);
  return G_SOURCE_REMOVE;
}

// Replaces any earlier timer, so at most one is pending, set for the record's next deadline.
void schedule_expiry(Connection& connection) {
  if (connection.expiry) g_source_remove(connection.expiry);
  connection.expiry = 0;
  const auto deadline = connection.record.next_deadline();
  if (!deadline) return;
  // Rounded up so the timer does not aim short of the deadline: 0.4 ms left becomes 1, not 0. A
  // deadline already past gives a negative count, raised to 0 below because the unsigned cast
  // would turn it into a huge delay.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  connection.expiry = g_timeout_add(static_cast<guint>(std::max<long long>(left, 0)), on_expiry, &connection);
}

void note_shown(Connection& connection, WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // A malformed notice is dropped without touching the record.
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kShownParameters))) return;
  const char* document = nullptr;
  const char* uri = nullptr;
  g_variant_get(parameters, "(&s&s)", &document, &uri);
  if (connection.record.noticed(document, uri, Clock::now()) == DocumentRecord::Notice::refused) {
    say_contradicted(connection);
  }
  follow_record(connection);
}

// TRUE claims the message, even when its reply comes later; FALSE leaves other names to other
// handlers.
gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto& connection = *static_cast<Connection*>(data);
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, protocol::kCall) == 0) {
    answer_call(connection, message);
    return TRUE;
  }
  if (g_strcmp0(name, protocol::kShown) == 0) {
    note_shown(connection, message);
    return TRUE;
  }
  return FALSE;
}

// Only as a load is committed is the view's URI its document's own: before, it
// is the one requested, which may never load.
void on_commit(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& connection = *static_cast<Connection*>(data);
  const char* uri = webkit_web_view_get_uri(web_view);
  // A view without a URI is recorded with an empty one.
  connection.record.committed(uri ? uri : "");
  follow_record(connection);
}

// The documents of an ended web process are gone, and what they held with them.
void on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto& connection = *static_cast<Connection*>(data);
  connection.record.process_ended();
  follow_record(connection);
}

void delete_connection(gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  // Held calls get a refusal rather than silence when the web view goes.
  for (GObject* message : connection->waiting_calls) {
    refuse(WEBKIT_USER_MESSAGE(message), kDocumentNotShown);
    g_object_unref(message);
  }
  delete connection;
}

}  // namespace

// Call once per web view: setting the data again under the same key would delete the first
// connection while its signal handlers still point to it.
void install_page_bridge(WebKitWebView* web_view, const std::string& label, const PageBridge& bridge) {
  auto* connection = new Connection{label, bridge};
  g_object_set_data_full(G_OBJECT(web_view), kConnectionKey, connection, delete_connection);
  g_signal_connect(web_view, "user-message-received", G_CALLBACK(on_message), connection);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_commit), connection);
  g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(on_web_process_ended), connection);
}

void deliver_to_page(WebKitWebView* web_view, const std::string& document, const std::string& event) {
  const auto* connection = static_cast<Connection*>(g_object_get_data(G_OBJECT(web_view), kConnectionKey));
  // An event for a document no longer shown is dropped, not queued. The id also travels with the
  // event, as the page may change before it arrives.
  if (!connection || connection->record.shown() != document) return;
  webkit_web_view_send_message_to_page(
      web_view,
      webkit_user_message_new(protocol::kEvent,
                              g_variant_new(protocol::kEventParameters, document.c_str(), event.c_str())),
      nullptr, nullptr, nullptr);
}

}  // namespace shell::gtk
