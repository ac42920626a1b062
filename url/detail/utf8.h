#pragma once
// UTF-8 validation and repair.

#include <cstddef>
#include <string>
#include <string_view>

namespace url::detail {

// Overlong forms, surrogates and code points above U+10FFFF are invalid.
bool is_valid_utf8(std::string_view bytes);

// Appends `bytes` to `out` with every maximal invalid subpart replaced by
// U+FFFD, which is how the Encoding Standard's decoder counts replacements.
void append_utf8_lossy(std::string& out, std::string_view bytes);

}  // namespace url::detail
