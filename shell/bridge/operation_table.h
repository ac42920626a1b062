#pragma once
// The shell's own bridge operations ("window.inner_size", "event.emit", ...),
// by name. Pages reach them through `invoke` like the program's commands; the
// bridge checks the page's permissions before running one. shell/operations/
// and the backend fill the table.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge.h"

namespace shell {

// Runs on the main thread with the call's JSON argument object.
using Operation = std::function<CommandResult(const nlohmann::json& args, const Caller& caller)>;

// Takes a call's answer; called once, on the main thread.
using Respond = std::function<void(CommandResult)>;
// An operation that answers later, through `respond`, leaving the main loop
// free meanwhile (an image decoded in another process, say).
using LaterOperation = std::function<void(const nlohmann::json& args, const Caller& caller, Respond respond)>;

class OperationTable {
 public:
  // `defined`: the name of every operation the shell defines, also those a
  // build leaves out, so that a call of one is never taken for a command.
  explicit OperationTable(std::set<std::string, std::less<>> defined = {}) : defined_(std::move(defined)) {}

  void add(std::string name, Operation operation) {
    operations_[std::move(name)] = [operation = std::move(operation)](const nlohmann::json& args, const Caller& caller,
                                                                      Respond respond) {
      respond(operation(args, caller));
    };
  }
  void add_later(std::string name, LaterOperation operation) { operations_[std::move(name)] = std::move(operation); }
  const LaterOperation* find(std::string_view name) const {
    auto found = operations_.find(name);
    return found == operations_.end() ? nullptr : &found->second;
  }
  // Whether `name` is one of the shell's operations, carried by this build or not.
  bool defines(std::string_view name) const { return defined_.contains(name) || find(name); }

 private:
  std::set<std::string, std::less<>> defined_;
  std::map<std::string, LaterOperation, std::less<>> operations_;
};

}  // namespace shell
