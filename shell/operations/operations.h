#pragma once
// The shell's own bridge operations ("window.inner_size", "event.emit", ...),
// by name. Pages reach them through `invoke` like the program's commands; the
// bridge checks the page's permissions before running one.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge.h"

namespace shell {

// Runs on the main thread with the call's JSON argument object.
using Operation = std::function<CommandResult(const nlohmann::json& args, const Caller& caller)>;

class OperationTable {
 public:
  void add(std::string name, Operation operation) { operations_[std::move(name)] = std::move(operation); }
  const Operation* find(std::string_view name) const {
    auto found = operations_.find(name);
    return found == operations_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, Operation, std::less<>> operations_;
};

}  // namespace shell
