// The bridge's handling of what a page posts, from the text to the answer:
// each line of the input is a call "<id> <json>", opened, decoded and routed
// through the permissions, the shell's event operations and the program's
// command handler, with the program's grant, as a local page, a page of the
// granted domain and a page elsewhere would send it. Nothing crashes; every
// call with an id gets one JSON answer naming it; every event reaches page
// listeners as JSON; only local pages reach the program's commands; a page
// elsewhere gets only refusals; and only an `open_external` command from a
// local page or an `open_external` event for the application opens anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "shell/bridge/bridge_messages.h"
#include "shell/bridge/dispatch.h"
#include "shell/bridge/events.h"
#include "shell/operations/default_operations.h"
#include "shell/permissions.h"
#include "src/link_routing.h"

namespace {

using nlohmann::json;

json parse(std::string_view text) { return json::parse(text, nullptr, /*allow_exceptions=*/false); }

// A page listener's event, as the page's script would parse it.
void check_delivery(std::int64_t listener, const std::string& event, const std::string& payload) {
  FUZZ_CHECK(!parse(payload).is_discarded());
  const json message = parse(shell::encode_event(listener, event, payload));
  FUZZ_CHECK(message.is_object() && message.value("listener", json()) == listener);
  FUZZ_CHECK(message.value("event", json()) == event);
}

// The program's grant, with a domain of its own.
const shell::PagePermissions& permissions() {
  static const shell::PagePermissions granted{.grants = {{.window_label = "main",
                                                          .local_pages = true,
                                                          .remote_domains = {"example.org"},
                                                          .operations = shell::default_operations()}}};
  return granted;
}

// One page's bridge: the shell's event operations (native listeners run at
// once here instead of on the worker) and the program's commands.
class Bridge {
 public:
  Bridge(std::string page_url, bool granted)
      : caller_{"main", "main", std::move(page_url)},
        granted_(granted),
        events_([](std::function<void()> work) { work(); },
                [](const std::string&, const std::string&, std::int64_t listener, const std::string& event,
                   const std::string& payload) { check_delivery(listener, event, payload); }),
        dispatcher_(operations_, permissions(), [this](const shell::CommandCall& call) {
          ++commands_;
          return corvadel::answer_command(call, [this](std::string_view url) { opened_.emplace_back(url); });
        }) {
    shell::add_event_operations(operations_, events_);
    events_.listen_global("open_external", [this](const std::string& payload) {
      FUZZ_CHECK(!parse(payload).is_discarded());
      corvadel::take_open_external_event(payload, [this](std::string_view url) { opened_.emplace_back(url); });
    });
  }

  bool is_local() const { return caller_.url.starts_with("app:"); }

  void call(const shell::Envelope& envelope) {
    const auto commands = commands_;
    const auto opened = opened_.size();
    const shell::CommandResult result = dispatcher_.answer(envelope.body, caller_);
    auto request = shell::decode_request(envelope.body);  // what the call was, for the checks

    const json reply = parse(shell::encode_reply(envelope.id, result));
    FUZZ_CHECK(reply.is_object() && reply.value("id", json()) == envelope.id);
    FUZZ_CHECK(reply.contains("value") != reply.contains("error"));
    if (request) FUZZ_CHECK(request->args.is_object());
    FUZZ_CHECK(is_local() || commands_ == commands);
    FUZZ_CHECK(granted_ || !result);
    if (opened_.size() != opened) {
      FUZZ_CHECK(opened_.size() == opened + 1 && request);
      FUZZ_CHECK(may_open(*request, opened_.back()));
    }
  }

 private:
  bool may_open(const shell::Request& request, const std::string& url) const {
    const json& args = request.args;
    if (request.name == "open_external") return is_local() && args.value("url", json()) == url;
    if (!granted_) return false;
    const json target = args.value("target", json());
    const bool for_the_app =
        request.name == "event.emit" || (request.name == "event.emit_to" && (target == "any" || target == "app"));
    const json payload = args.value("payload", json());
    return for_the_app && args.value("event", json()) == "open_external" && payload.is_object() &&
           payload.value("url", json()) == url;
  }

  shell::Caller caller_;
  bool granted_;
  shell::OperationTable operations_;
  shell::EventHub events_;
  shell::Dispatcher dispatcher_;
  int commands_ = 0;
  std::vector<std::string> opened_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Bridge local("app://localhost/index.html", true);
  Bridge game("https://play.example.org/table?seat=1", true);
  Bridge elsewhere("https://example.org.elsewhere.test/", false);
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    const auto envelope = shell::open_envelope(line);
    if (!envelope) continue;  // the bridge cannot answer a call without an id, and drops it
    FUZZ_CHECK(envelope->id > 0 && line.ends_with(envelope->body));
    local.call(*envelope);
    game.call(*envelope);
    elsewhere.call(*envelope);
  }
  return 0;
}
