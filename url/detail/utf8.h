#pragma once
// UTF-8 validation and repair.

#include <cstddef>
#include <string>
#include <string_view>

namespace url::detail {

// The length of the valid UTF-8 sequence starting at bytes[i], or 0 when the
// bytes there do not start one (overlong forms, surrogates and code points
// above U+10FFFF are invalid).
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t i);

bool is_ascii(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Appends `bytes` to `out` with every maximal invalid subpart replaced by
// U+FFFD, which is how the Encoding Standard's decoder counts replacements.
void append_utf8_lossy(std::string& out, std::string_view bytes);

inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

}  // namespace url::detail
