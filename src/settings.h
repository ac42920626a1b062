#pragma once

#include "shell/config.h"

namespace corvadel {

// The application's settings and embedded resources, fixed at build time.
shell::AppConfig make_app_config();

}  // namespace corvadel
