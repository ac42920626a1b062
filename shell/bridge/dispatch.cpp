/*
 * Takes a page call from JSON text to its answer. Control runs from reply() through answer() to
 * call(), and the result comes back through the respond callback, which reply() wraps to encode it
 * and hold it to the size limit. Rights are checked before an operation or the command handler
 * runs.
 */
#include "shell/bridge/dispatch.h"

namespace shell {

void Dispatcher::call(const Request& request, const Caller& caller, Respond respond) const {
  const LaterOperation* operation = operations_.find(request.name);
  // Shell names are settled first, so the command handler never sees one, even if this build has
  // no operation for it.
  if (operations_.defines(request.name)) {
    if (auto refusal = check_operation(permissions_, caller, request.name)) return respond(*refusal);
    // Granted, but its group is left out of this build (tray icons, developer tools, ...).
    if (!operation) return respond(Error{request.name + " is not available in this build"});
    return (*operation)(request.args, caller, std::move(respond));
  }
  if (auto refusal = check_command(permissions_, caller, request.name)) return respond(*refusal);
  if (commands_) {
    if (auto result = commands_(CommandCall{request.name, request.args, caller})) return respond(std::move(*result));
  }
  respond(Error{"command " + request.name + " not found"});
}

void Dispatcher::answer(std::string_view json, const Caller& caller, Respond respond) const {
  if (!may_use_bridge(permissions_, caller)) {
    // Refused, as call() would refuse it; the page's own script puts the name first.
    const auto name = leading_name(json);
    if (!name) return respond(Error{"the bridge is not open to this page"});
    // Empty arguments are enough: a caller that fails may_use_bridge also fails both checks in
    // call(), so nothing reads them.
    return call(Request{std::string(*name), nlohmann::json::object()}, caller, std::move(respond));
  }
  auto request = decode_request(json);
  if (!request) return respond(request.error());
  call(*request, caller, std::move(respond));
}

void Dispatcher::reply(std::string_view json, const Caller& caller, std::function<void(Answer)> respond) const {
  answer(json, caller, [respond = std::move(respond)](CommandResult result) {
    Answer reply = encode_answer(result);
    // Measured after encoding, since escapes can lengthen the text; exactly kMaxAnswerBytes still
    // passes.
    if (reply.json.size() > kMaxAnswerBytes) reply = encode_answer(Error{std::string(kAnswerTooLarge)});
    respond(std::move(reply));
  });
}

}  // namespace shell
