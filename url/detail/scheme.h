#pragma once
// The special schemes and their default ports.

#include <optional>
#include <string_view>

namespace url::detail {

bool is_special_scheme(std::string_view scheme);

// The default port of a special scheme; none for "file" and other schemes.
std::optional<int> default_port(std::string_view scheme);

}  // namespace url::detail
