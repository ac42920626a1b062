#pragma once

#include "shell/app.h"

namespace corvadel {

// The set-up hook: creates the window "main" on the start page.
shell::Status set_up_main_window(shell::AppHandle& app);

}  // namespace corvadel
