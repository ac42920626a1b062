#pragma once

#include <string>
#include <string_view>

namespace shell {

// The scheme under which embedded assets are served, e.g. "app://localhost/index.html".
inline constexpr std::string_view kLocalScheme = "app";
inline constexpr std::string_view kLocalRoot = "app://localhost/";

inline std::string local_url(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return std::string(kLocalRoot) + std::string(path);
}

}  // namespace shell
