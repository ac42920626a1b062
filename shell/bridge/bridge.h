#pragma once
// The command bridge between page scripts and native code: what a call looks
// like on the native side and how it is answered. The page side lives in the
// backend and is documented in README.md.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace shell {

// Who made a bridge call, as the window itself knows it: a page or its web
// process can claim nothing here.
struct Caller {
  std::string window_label;
  std::string webview_label;
  std::string url;            // the URL the window committed for the calling top-level document
  std::string document = {};  // names that document, unlike any other the web view shows or keeps
};

struct CommandCall {
  std::string name;
  nlohmann::json args;  // always a JSON object
  Caller caller;
};

// What a call resolves with, or the error text it is rejected with.
using CommandResult = Result<nlohmann::json>;

// The program's own commands. Returns nothing for a command it does not take;
// the shell then rejects the call, naming the command.
using CommandHandler = std::function<std::optional<CommandResult>(const CommandCall&)>;

// The rejection for a missing or mistyped argument, naming it and the command.
Error argument_error(std::string_view command, std::string_view argument, std::string_view problem);

}  // namespace shell
