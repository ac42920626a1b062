#pragma once
// Keyboard shortcuts as pages write them: "CmdOrCtrl+Shift+N", "Ctrl+H", "F2".

#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell {

struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  // The key by its X keysym name: "n", "F2", "Return", "plus".
  std::string key;

  bool operator==(const Accelerator&) const = default;
};

// Modifiers and one key joined by "+", in any case. CmdOrCtrl (CommandOrControl)
// is Ctrl, Cmd (Command, Meta) is Super, Option is Alt. Keys are letters, digits,
// F1 to F24, named keys ("Space", "Enter", "Esc", "Up", "PageDown", ...) and
// punctuation ("Plus", "-", "=", ",", ...).
Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace shell
