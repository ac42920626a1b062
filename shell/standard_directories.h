#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell {

// A standard directory by the name pages use for it: the user's ("home", "data",
// "config", "cache", "state", "runtime", "temp", "desktop", "document",
// "download", "music", "picture", "public", "template", "video") or the
// application's own under them ("app_data", "app_config", "app_cache",
// "app_state"), named by the application's identifier. Fails for a directory the system does
// not define; nothing for an unknown name.
std::optional<Result<std::string>> standard_directory(std::string_view name, std::string_view identifier);

}  // namespace shell
