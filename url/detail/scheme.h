#pragma once
// The special schemes and their default ports.

#include <cstdint>
#include <string_view>

namespace url::detail {

enum class SchemeKind : std::uint8_t { other, http, https, ws, wss, ftp, file };

// Which special scheme a lower-case scheme is, if any.
SchemeKind classify_scheme(std::string_view scheme);

// The default port of a special scheme; -1 for "file" and other schemes.
int default_port(SchemeKind kind);

}  // namespace url::detail
