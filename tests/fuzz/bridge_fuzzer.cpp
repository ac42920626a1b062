// The bridge's handling of what a page posts, from the text to the answer:
// each line of the input is a call's JSON text, decoded and routed
// through the permissions, the shell's event operations and the program's
// command handler, with the program's grant, as a local page, a page of the
// granted domain and a page elsewhere would send it. Nothing crashes; every
// call gets one JSON answer; every event reaches a page's listeners as JSON,
// once per document; only local pages reach the program's commands; a page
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
#include "shell/bridge/permissions.h"
#include "shell/operations/default_operations.h"
#include "shell/operations/event_operations.h"
#include "src/link_routing.h"

namespace {

using nlohmann::json;

json parse(std::string_view text) { return json::parse(text, nullptr, /*allow_exceptions=*/false); }

// A document's event, as the page's side would parse it.
void check_delivery(const std::vector<std::int64_t>& listeners, const std::string& event, const std::string& payload) {
  FUZZ_CHECK(!parse(payload).is_discarded() && !listeners.empty());
  const json message = parse(shell::encode_event(listeners, event, payload));
  FUZZ_CHECK(message.is_object() && message.value("ids", json()) == json(listeners));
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
        events_(
            [](std::function<void()> work) { work(); },
            [](const std::string&, const std::string&, const std::vector<std::int64_t>& listeners,
               const std::string& event, const std::string& payload) { check_delivery(listeners, event, payload); }),
        operations_(shell::default_operations()),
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

  void call(std::string_view text) {
    const auto commands = commands_;
    const auto opened = opened_.size();
    std::optional<shell::Answer> answered;
    dispatcher_.reply(text, caller_, [&](shell::Answer answer) { answered = std::move(answer); });
    FUZZ_CHECK(answered);  // every operation a page reaches here answers at once
    const shell::Answer& answer = *answered;
    auto request = shell::decode_request(text);  // what the call was, for the checks

    const json reply = parse(answer.json);
    FUZZ_CHECK(!reply.is_discarded() && (answer.resolved || reply.is_string()));
    if (request) FUZZ_CHECK(request->args.is_object());
    FUZZ_CHECK(is_local() || commands_ == commands);
    FUZZ_CHECK(granted_ || !answer.resolved);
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
  shell::EventHub events_;
  shell::OperationTable operations_;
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
    local.call(line);
    game.call(line);
    elsewhere.call(line);
  }
  return 0;
}
