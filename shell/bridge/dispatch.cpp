#include "shell/bridge/dispatch.h"

namespace shell {

CommandResult Dispatcher::call(const Request& request, const Caller& caller) const {
  const Operation* operation = operations_.find(request.name);
  if (operations_.defines(request.name)) {
    if (auto refusal = check_operation(permissions_, caller, request.name)) return *refusal;
    // Granted, but its group is left out of this build (tray icons, developer tools, ...).
    if (!operation) return Error{request.name + " is not available in this build"};
    return (*operation)(request.args, caller);
  }
  if (auto refusal = check_command(permissions_, caller, request.name)) return *refusal;
  if (commands_) {
    if (auto result = commands_(CommandCall{request.name, request.args, caller})) return std::move(*result);
  }
  return Error{"command " + request.name + " not found"};
}

CommandResult Dispatcher::answer(std::string_view json, const Caller& caller) const {
  if (!may_use_bridge(permissions_, caller)) {
    // Refused, as call() would refuse it; the page's own script puts the name first.
    const auto name = leading_name(json);
    if (!name) return Error{"the bridge is not open to this page"};
    return call(Request{std::string(*name), nlohmann::json::object()}, caller);
  }
  auto request = decode_request(json);
  if (!request) return request.error();
  return call(*request, caller);
}

Answer Dispatcher::reply(std::string_view json, const Caller& caller) const {
  Answer reply = encode_answer(answer(json, caller));
  if (reply.json.size() > kMaxAnswerBytes) return encode_answer(Error{std::string(kAnswerTooLarge)});
  return reply;
}

}  // namespace shell
