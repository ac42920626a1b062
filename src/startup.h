#pragma once

#include "shell/app.h"

namespace corvadel {

// Exit status of every failure the program cannot start or run without.
inline constexpr int kFatalExitStatus = 101;

// Start-up and the event loop; returns the process's exit status. Fatal
// failures are reported on standard error.
int run(shell::AppBuilder builder);

}  // namespace corvadel
