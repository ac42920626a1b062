#pragma once

#include "shell/bridge/bridge.h"
#include "shell/bridge/bridge_messages.h"
#include "shell/bridge/operation_table.h"
#include "shell/bridge/permissions.h"

namespace shell {

// Routes one page call: the shell's operations by name, everything else to
// the program's command handler; checks the caller's rights first.
class Dispatcher {
 public:
  Dispatcher(const OperationTable& operations, const PagePermissions& permissions, CommandHandler commands)
      : operations_(operations), permissions_(permissions), commands_(std::move(commands)) {}

  // Each answers through `respond`, at once or, for an operation that answers
  // later, once it is done.
  void call(const Request& request, const Caller& caller, Respond respond) const;
  // A call as its JSON text: a caller the permissions give nothing is refused
  // before the text is decoded, so that such a page costs only the check.
  void answer(std::string_view json, const Caller& caller, Respond respond) const;
  // The answer to a call as the bridge carries it back, no larger than it carries.
  void reply(std::string_view json, const Caller& caller, std::function<void(Answer)> respond) const;

 private:
  const OperationTable& operations_;
  const PagePermissions& permissions_;
  CommandHandler commands_;
};

}  // namespace shell
