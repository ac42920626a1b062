#include "url/detail/utf8.h"
#include "url/encoding.h"

namespace url::detail {

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The range the second byte of a sequence must fall in, given its lead byte:
// this is what rules out overlong forms, surrogates and values past U+10FFFF.
struct SecondByteRange {
  unsigned char low, high;
};

SecondByteRange second_byte_range(unsigned char lead) {
  if (lead == 0xE0) return {0xA0, 0xBF};
  if (lead == 0xED) return {0x80, 0x9F};
  if (lead == 0xF0) return {0x90, 0xBF};
  if (lead == 0xF4) return {0x80, 0x8F};
  return {0x80, 0xBF};
}

std::size_t expected_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// How many bytes starting at bytes[i] form the longest prefix of a valid
// sequence (at least 1): an invalid lead byte or a truncated sequence is one
// replacement character, per the "maximal subpart" rule.
std::size_t maximal_subpart_length(std::string_view bytes, std::size_t i) {
  auto lead = static_cast<unsigned char>(bytes[i]);
  std::size_t need = expected_length(lead);
  if (need == 0) return 1;
  std::size_t n = 1;
  auto range = second_byte_range(lead);
  while (n < need && i + n < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i + n]);
    bool ok = n == 1 ? (b >= range.low && b <= range.high) : is_continuation(b);
    if (!ok) break;
    ++n;
  }
  return n;
}

// The length of the valid UTF-8 sequence starting at bytes[i], or 0 when the
// bytes there do not start one.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t i) {
  auto lead = static_cast<unsigned char>(bytes[i]);
  std::size_t need = expected_length(lead);
  if (need <= 1) return need;
  return maximal_subpart_length(bytes, i) == need ? need : 0;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = utf8_sequence_length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = utf8_sequence_length(bytes, i);
    if (n != 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append(replacement_character);
      i += maximal_subpart_length(bytes, i);
    }
  }
}

}  // namespace url::detail

namespace url {

std::string utf8_decode_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  detail::append_utf8_lossy(out, bytes);
  return out;
}

}  // namespace url
