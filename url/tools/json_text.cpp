#include "url/tools/json_text.h"

#include <cstdlib>

namespace url::tools {

namespace {

// The code unit of a "\uXXXX" escape at text[i], or -1 if there is none.
long escape_at(const std::string& text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  char* end = nullptr;
  std::string digits = text.substr(i + 2, 4);
  long value = std::strtol(digits.c_str(), &end, 16);
  return end == digits.c_str() + 4 ? value : -1;
}

bool is_high(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string replace_lone_surrogate_escapes(std::string json) {
  for (std::size_t i = 0; i + 1 < json.size(); ++i) {
    if (json[i] != '\\') continue;
    long unit = escape_at(json, i);
    if (unit < 0) {
      ++i;  // some other escape, such as "\\": skip its second character
      continue;
    }
    if (is_high(unit) && is_low(escape_at(json, i + 6))) {
      i += 11;
    } else {
      if (is_high(unit) || is_low(unit)) json.replace(i + 2, 4, "FFFD");
      i += 5;
    }
  }
  return json;
}

}  // namespace url::tools
