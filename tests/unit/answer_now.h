#pragma once
// The answer of an operation these tests call, each of which answers at once.

#include <optional>

#include "shell/bridge/operation_table.h"

inline shell::CommandResult answer_now(const shell::LaterOperation& operation, const nlohmann::json& args,
                                       const shell::Caller& caller) {
  std::optional<shell::CommandResult> answer;
  operation(args, caller, [&answer](shell::CommandResult result) { answer = std::move(result); });
  if (!answer) return shell::Error{"no answer at once"};
  return std::move(*answer);
}
