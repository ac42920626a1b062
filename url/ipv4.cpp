/*
 * Turns a domain of one to four dot-separated numbers into a 32-bit address and writes it back as
 * dotted decimal. Each part is read in its own radix, range-checked by its position, then shifted
 * into place. The output string is written only after every check has passed.
 */
#include <cstdint>
#include <optional>

#include "url/detail/host.h"

namespace url::detail {

namespace {

// Any value at or above 2^32 is out of range, so larger ones are clamped
// there instead of being carried around exactly.
constexpr std::uint64_t too_large = std::uint64_t{1} << 32;

// An IPv4 number: "0x" hex, a leading "0" octal, otherwise decimal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    // "0x" alone leaves no digits and so counts as 0.
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    if (digit >= radix) return std::nullopt;
    value = value * radix + digit;
    // Clamping at each digit keeps the product far below 64 bits, however many digits follow.
    if (value > too_large) value = too_large;
  }
  return value;
}

void serialize_ipv4(std::uint32_t address, std::string& out) {
  out.clear();
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
}

}  // namespace

Result<HostKind> parse_ipv4(std::string_view input, std::string& out) {
  // Drops a single trailing dot; "1.." still fails, on the empty part that remains.
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  std::uint64_t numbers[4];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    std::size_t dot = input.find('.', start);
    if (count == 4) return Failure::ipv4_invalid;  // too many parts
    auto number = parse_ipv4_number(input.substr(start, dot - start));
    if (!number) return Failure::ipv4_invalid;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return Failure::ipv4_out_of_range;
  // The last number fills all bytes the earlier ones leave: below 256 with four parts, below 2^32
  // with one. "1.256" gives 1 << 24 plus 256, which is 1.0.1.0.
  if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return Failure::ipv4_out_of_range;
  std::uint64_t address = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  serialize_ipv4(static_cast<std::uint32_t>(address), out);
  return HostKind::ipv4;
}

}  // namespace url::detail
