#pragma once

#include <string_view>

namespace shell {

// The shell's own version, which pages can read: raised when what it offers them changes.
inline constexpr std::string_view kShellVersion = "1.0.0";

}  // namespace shell
