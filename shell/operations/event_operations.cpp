/*
 * Connects the event operations that pages call to the EventHub: each handler checks its
 * arguments, passes them to the hub and answers null, or the listener's id for "event.listen". A
 * bad argument is answered with an error before the hub is called. Listeners are tied to the
 * calling web view and document.
 */
#include "shell/operations/event_operations.h"

#include "shell/bridge/bridge_messages.h"
#include "shell/operations/operation_args.h"

namespace shell {
namespace {

// Event names and targets: strings as the other operations read them, and never empty.
Result<std::string> non_empty_string_argument(const nlohmann::json& args, const char* operation, const char* name) {
  if (!args.contains(name)) return argument_error(operation, name, "missing required key");
  auto value = string_argument(args, operation, name);
  // Whatever string_argument objects to is replaced by this one message.
  if (!value || value->empty()) return argument_error(operation, name, "expected a non-empty string");
  return value;
}

std::string payload_of(const nlohmann::json& args) {
  auto payload = args.find("payload");
  // An event without a payload carries the JSON text null, since an empty string would not be
  // valid JSON.
  return payload == args.end() ? "null" : to_json_text(*payload);
}

}  // namespace

// The handlers keep a reference to hub, so it must outlive their use in the table.
void add_event_operations(OperationTable& table, EventHub& hub) {
  table.add("event.emit", [&hub](const nlohmann::json& args, const Caller&) -> CommandResult {
    auto event = non_empty_string_argument(args, "event.emit", "event");
    if (!event) return event.error();
    hub.emit(*event, payload_of(args), std::nullopt);
    return nlohmann::json(nullptr);
  });
  table.add("event.emit_to", [&hub](const nlohmann::json& args, const Caller&) -> CommandResult {
    auto target = non_empty_string_argument(args, "event.emit_to", "target");
    if (!target) return target.error();
    auto event = non_empty_string_argument(args, "event.emit_to", "event");
    if (!event) return event.error();
    hub.emit(*event, payload_of(args), *target);
    return nlohmann::json(nullptr);
  });
  table.add("event.listen", [&hub](const nlohmann::json& args, const Caller& caller) -> CommandResult {
    auto event = non_empty_string_argument(args, "event.listen", "event");
    if (!event) return event.error();
    // The label and document come from the caller, not from args, so the arguments have no say in
    // whose listener this is.
    auto id = hub.listen_page(caller.webview_label, caller.document, *event);
    if (!id) return id.error();
    return nlohmann::json(*id);
  });
  table.add("event.unlisten", [&hub](const nlohmann::json& args, const Caller& caller) -> CommandResult {
    auto id = args.find("id");
    if (id == args.end() || !id->is_number_integer())
      return argument_error("event.unlisten", "id", "expected an integer");
    hub.unlisten_page(caller.webview_label, caller.document, id->get<std::int64_t>());
    return nlohmann::json(nullptr);
  });
}

}  // namespace shell
