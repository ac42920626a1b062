#pragma once
// The percent-encode sets of the URL Standard, as byte tables. Every byte of
// a non-ASCII code point's UTF-8 form is in every set, so encoding the bytes
// of valid UTF-8 one by one is the same as encoding its code points.

#include <array>
#include <string>
#include <string_view>

namespace url::detail {

class EncodeSet {
 public:
  constexpr bool contains(unsigned char byte) const { return bits_[byte]; }

  // The C0 control set: C0 controls and everything above U+007E.
  static constexpr EncodeSet c0_control() {
    EncodeSet set;
    for (int b = 0; b < 256; ++b) set.bits_[b] = b < 0x20 || b > 0x7E;
    return set;
  }
  constexpr EncodeSet plus(std::string_view more) const {
    EncodeSet set = *this;
    for (char c : more) set.bits_[static_cast<unsigned char>(c)] = true;
    return set;
  }

 private:
  std::array<bool, 256> bits_{};
};

inline constexpr EncodeSet c0_control_set = EncodeSet::c0_control();
inline constexpr EncodeSet fragment_set = c0_control_set.plus(" \"<>`");
inline constexpr EncodeSet query_set = c0_control_set.plus(" \"#<>");
inline constexpr EncodeSet special_query_set = query_set.plus("'");
inline constexpr EncodeSet path_set = query_set.plus("?^`{}");
inline constexpr EncodeSet userinfo_set = path_set.plus("/:;=@[\\]|");
inline constexpr EncodeSet component_set = userinfo_set.plus("$%&+,");

// Appends `byte`, percent-encoded ("%2F", upper-case hex) if it is in `set`.
inline void append_encoded(std::string& out, unsigned char byte, const EncodeSet& set) {
  if (!set.contains(byte)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  constexpr char hex[] = "0123456789ABCDEF";
  const char encoded[3] = {'%', hex[byte >> 4], hex[byte & 0xF]};
  out.append(encoded, 3);
}

inline void append_encoded(std::string& out, std::string_view bytes, const EncodeSet& set) {
  for (char c : bytes) append_encoded(out, static_cast<unsigned char>(c), set);
}

}  // namespace url::detail
