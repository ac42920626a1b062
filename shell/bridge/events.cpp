#include "shell/bridge/events.h"

#include "shell/bridge/bridge_messages.h"
#include "shell/operations/operation_args.h"

namespace shell {

void EventHub::emit(const std::string& event, const std::string& payload, const std::optional<std::string>& target) {
  const bool to_everyone = !target || *target == "any";
  if (to_everyone || *target == "app") {
    post_([this, event, payload] { global_.emit(event, payload); });
  }
  if (target && *target == "app") return;
  for (const auto& [id, listener] : pages_) {
    if (listener.event == event && (to_everyone || listener.webview == *target)) {
      deliver_(listener.webview, listener.document, id, event, payload);
    }
  }
}

std::int64_t EventHub::listen_page(const std::string& webview, const std::string& document, const std::string& event) {
  note_document(webview, document);
  pages_[++next_listener_] = {webview, document, event};
  return next_listener_;
}

void EventHub::unlisten_page(const std::string& webview, const std::string& document, std::int64_t listener) {
  auto found = pages_.find(listener);
  if (found != pages_.end() && found->second.webview == webview && found->second.document == document) {
    pages_.erase(found);
  }
}

void EventHub::forget_web_view(const std::string& webview) {
  std::erase_if(pages_, [&](const auto& entry) { return entry.second.webview == webview; });
  documents_.erase(webview);
}

void EventHub::note_document(const std::string& webview, const std::string& document) {
  auto& recent = documents_[webview];
  std::erase(recent, document);
  recent.push_back(document);
  if (recent.size() <= kDocumentsKept) return;
  const std::string oldest = std::move(recent.front());
  recent.pop_front();
  std::erase_if(pages_,
                [&](const auto& entry) { return entry.second.webview == webview && entry.second.document == oldest; });
}

namespace {

// Event names and targets: strings as the other operations read them, and never empty.
Result<std::string> non_empty_string_argument(const nlohmann::json& args, const char* operation, const char* name) {
  if (!args.contains(name)) return argument_error(operation, name, "missing required key");
  auto value = string_argument(args, operation, name);
  if (!value || value->empty()) return argument_error(operation, name, "expected a non-empty string");
  return value;
}

std::string payload_of(const nlohmann::json& args) {
  auto payload = args.find("payload");
  return payload == args.end() ? "null" : to_json_text(*payload);
}

}  // namespace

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
    return nlohmann::json(hub.listen_page(caller.webview_label, caller.document, *event));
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
