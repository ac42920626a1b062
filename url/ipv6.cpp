/*
 * Parses the text of an IPv6 address into eight 16-bit pieces and writes them back in shortest
 * form, in brackets. Pieces are stored from the left as they are read; once the input ends, those
 * after a "::" are moved to the right end. The output string is touched only after the parse has
 * succeeded.
 */
#include <array>
#include <cstdint>
#include <utility>

#include "url/detail/host.h"

namespace url::detail {

namespace {

using Address = std::array<std::uint16_t, 8>;

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The first longest run of two or more zero pieces, which "::" replaces.
int compressed_piece(const Address& address) {
  // Starting at length 1 with a strict comparison skips lone zeros and keeps the earlier of two
  // equal runs.
  int best = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best = i;
      best_length = j - i;
    }
    i = j;
  }
  return best;
}

void serialize_ipv6(const Address& address, std::string& out) {
  constexpr char hex[] = "0123456789abcdef";
  out.clear();
  out.push_back('[');
  int compress = compressed_piece(address);
  for (int i = 0; i < 8; ++i) {
    if (i == compress) {
      // After an earlier piece one ':' is already written, so a single one completes the "::"; at
      // the start both are needed.
      out.append(i == 0 ? 2 : 1, ':');
      while (i + 1 < 8 && address[i + 1] == 0) ++i;
      continue;
    }
    std::uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      int digit = (piece >> shift) & 0xF;
      // Skips leading zeros, but the last digit is written regardless, so a zero piece gives "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(hex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
}

}  // namespace

Result<HostKind> parse_ipv6(std::string_view input, std::string& out) {
  Address address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t pointer = 0;
  // -1 marks the end of input; the unsigned cast keeps a 0xFF byte from looking like it.
  auto at = [&](std::size_t i) { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };

  if (at(0) == ':') {
    if (at(1) != ':') return Failure::ipv6_invalid;
    pointer = 2;
    compress = ++piece_index;
  }
  while (at(pointer) != -1) {
    if (piece_index == 8) return Failure::ipv6_invalid;
    if (at(pointer) == ':') {
      if (compress != -1) return Failure::ipv6_invalid;
      ++pointer;
      // The "::" takes up a piece itself, so it stands for at least one zero piece. The index
      // after it is where the pieces to move begin.
      compress = ++piece_index;
      continue;
    }
    int value = 0, length = 0;
    while (length < 4 && hex_value(at(pointer)) >= 0) {
      value = value * 16 + hex_value(at(pointer));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last two pieces: "::ffff:1.2.3.4".
      if (length == 0) return Failure::ipv6_invalid;
      // The digits were read as hex, so step back and read them again as decimal.
      pointer -= static_cast<std::size_t>(length);
      if (piece_index > 6) return Failure::ipv6_invalid;
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4)
            ++pointer;
          else
            return Failure::ipv6_invalid;
        }
        if (!is_digit(at(pointer))) return Failure::ipv6_invalid;
        while (is_digit(at(pointer))) {
          int number = at(pointer) - '0';
          // -1 means no digit yet; a 0 followed by another digit is a leading zero and is refused.
          if (ipv4_piece == -1)
            ipv4_piece = number;
          else if (ipv4_piece == 0)
            return Failure::ipv6_invalid;
          else
            ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return Failure::ipv6_invalid;
          ++pointer;
        }
        // Two decimal numbers share a piece: 1.2 becomes 1 * 0x100 + 2 = 0x0102.
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return Failure::ipv6_invalid;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A single ':' must be followed by something, so "1:" is refused.
      if (at(pointer) == -1) return Failure::ipv6_invalid;
    } else if (at(pointer) != -1) {
      return Failure::ipv6_invalid;
    }
    address[piece_index++] = static_cast<std::uint16_t>(value);
  }
  if (compress != -1) {
    // For "1::2", compress is 2 and piece_index 3, so one swap moves the 2 from index 2 to index 7
    // and leaves a zero behind.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return Failure::ipv6_invalid;
  }
  serialize_ipv6(address, out);
  return HostKind::ipv6;
}

}  // namespace url::detail
