#include "shell/gtk/bridge/page_bridge.h"

#include <memory>

#include "shell/bridge/bridge_messages.h"
#include "shell/bridge/resource_table.h"
#include "shell/gtk/bridge/bridge_protocol.h"

namespace shell::gtk {
namespace {

namespace protocol = bridge_protocol;

constexpr char kConnectionKey[] = "shell-page-bridge";

struct Connection {
  std::string label;
  PageBridge bridge;
  std::string shown;  // the document the web view shows; empty for none yet
};

void reply_with(WebKitUserMessage* message, const Answer& answer) {
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(answer.resolved ? protocol::kResolved : protocol::kRejected,
                                                         g_variant_new_string(answer.json.c_str())));
}

void answer_call(Connection& connection, WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(protocol::kCallParameters))) {
    reply_with(message, encode_answer(Error{"the call is not a bridge call"}));
    return;
  }
  const char* uri = nullptr;
  const char* document = nullptr;
  const char* call = nullptr;
  g_variant_get(parameters, "(&s&s&s)", &uri, &document, &call);
  // Sent while another document took its place (from `pagehide`, say): it may create nothing.
  if (connection.shown.empty() || connection.shown != document) {
    reply_with(message, encode_answer(Error{std::string(kDocumentNotShown)}));
    return;
  }
  const Caller caller{connection.label, connection.label, uri, document};
  // Kept until answered: some operations answer after this returns.
  std::shared_ptr<WebKitUserMessage> kept(WEBKIT_USER_MESSAGE(g_object_ref(message)), g_object_unref);
  connection.bridge.dispatcher->reply(call, caller,
                                      [kept = std::move(kept)](Answer answer) { reply_with(kept.get(), answer); });
}

void note_shown(Connection& connection, WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) return;
  const char* document = g_variant_get_string(parameters, nullptr);
  if (connection.shown == document) return;
  connection.shown = document;
  connection.bridge.document_shown(connection.label, connection.shown);
}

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

// The documents of an ended web process are gone, and what they held with them.
void on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto& connection = *static_cast<Connection*>(data);
  connection.shown.clear();
  connection.bridge.document_shown(connection.label, std::nullopt);
}

}  // namespace

void install_page_bridge(WebKitWebView* web_view, const std::string& label, const PageBridge& bridge) {
  auto* connection = new Connection{label, bridge, {}};
  g_object_set_data_full(G_OBJECT(web_view), kConnectionKey, connection,
                         [](gpointer connection) { delete static_cast<Connection*>(connection); });
  g_signal_connect(web_view, "user-message-received", G_CALLBACK(on_message), connection);
  g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(on_web_process_ended), connection);
}

void deliver_to_page(WebKitWebView* web_view, const std::string& document, const std::string& event) {
  const auto* connection = static_cast<Connection*>(g_object_get_data(G_OBJECT(web_view), kConnectionKey));
  if (!connection || connection->shown != document) return;
  webkit_web_view_send_message_to_page(
      web_view,
      webkit_user_message_new(protocol::kEvent,
                              g_variant_new(protocol::kEventParameters, document.c_str(), event.c_str())),
      nullptr, nullptr, nullptr);
}

}  // namespace shell::gtk
