/*
 * Decodes percent escapes into bytes and encodes text for use as a URI component.
 */
#include "url/detail/encode_sets.h"
#include "url/detail/utf8.h"
#include "url/encoding.h"

namespace url {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Both digits must be present, so a trailing "%4" is copied unchanged; "%41" gives 4 * 16 + 1
    // = 65, 'A'.
    if (input[i] == '%' && i + 2 < input.size()) {
      int high = hex_value(input[i + 1]);
      int low = hex_value(input[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(input[i]);
  }
  return out;
}

std::string encode_uri_component(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  // Invalid input is decoded lossily first, so the escapes spell valid UTF-8.
  if (detail::is_valid_utf8(input)) {
    detail::append_encoded<detail::component_set>(out, input);
  } else {
    detail::append_encoded<detail::component_set>(out, utf8_decode_lossy(input));
  }
  return out;
}

}  // namespace url
