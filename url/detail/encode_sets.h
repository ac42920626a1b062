#pragma once
// The percent-encode sets of the URL Standard, and the sets of bytes the
// parser stops at, as byte classes. Every byte of a non-ASCII code point's
// UTF-8 form is in every class, so encoding the bytes of valid UTF-8 one by
// one is the same as encoding its code points.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace url::detail {

// A set of bytes made of: every byte below `below`, DEL and every non-ASCII
// byte (unless `high` is false, for sets of ASCII delimiters only), and a few
// more ASCII characters. That shape lets find_first test 16 bytes at a time.
struct ByteClass {
  unsigned char below;
  std::string_view more;
  bool high;
  std::array<bool, 256> bits;

  constexpr ByteClass(unsigned char below_, std::string_view more_, bool high_ = true)
      : below(below_), more(more_), high(high_), bits{} {
    for (int b = 0; b < 256; ++b) bits[b] = b < below || (high && b >= 0x7F);
    for (char c : more) bits[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool contains(unsigned char byte) const { return bits[byte]; }
};

#if defined(__SSE2__)
// Which of 16 bytes are in `set`, one mask byte each; the extra characters
// are compared as constants the compiler lays out once.
template <const ByteClass& set, std::size_t... extra>
inline __m128i members(__m128i v, std::index_sequence<extra...>) {
  static_assert(set.high || set.below == 0, "a class without high bytes has no low ones either");
  __m128i hits = _mm_setzero_si128();
  if constexpr (set.high) {
    // Signed comparison: non-ASCII bytes are negative, so below `below` too.
    hits = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(set.below))),
                        _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
  }
  ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(set.more[extra])))), ...);
  return hits;
}
#endif

// The position of the first byte of `bytes` in `set`, or bytes.size().
template <const ByteClass& set>
inline std::size_t find_first(std::string_view bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= bytes.size(); i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    __m128i hits = members<set>(v, std::make_index_sequence<set.more.size()>{});
    if (int mask = _mm_movemask_epi8(hits)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < bytes.size(); ++i)
    if (set.contains(static_cast<unsigned char>(bytes[i]))) return i;
  return bytes.size();
}

// The C0 control set: C0 controls and everything above U+007E.
inline constexpr ByteClass c0_control_set{0x20, ""};
inline constexpr ByteClass fragment_set{0x21, "\"<>`"};
inline constexpr ByteClass query_set{0x21, "\"#<>"};
inline constexpr ByteClass special_query_set{0x21, "\"#<>'"};
inline constexpr ByteClass path_set{0x21, "\"#<>?^`{}"};
inline constexpr ByteClass userinfo_set{0x21, "\"#<>?^`{}/:;=@[\\]|"};
inline constexpr ByteClass component_set{0x21, "\"#<>?^`{}/:;=@[\\]|$%&+,"};

inline void append_escape(std::string& out, unsigned char byte) {
  constexpr char hex[] = "0123456789ABCDEF";
  const char escaped[3] = {'%', hex[byte >> 4], hex[byte & 0xF]};
  out.append(escaped, 3);
}

// Appends `byte`, percent-encoded ("%2F", upper-case hex) if it is in `set`.
inline void append_encoded(std::string& out, unsigned char byte, const ByteClass& set) {
  if (set.contains(byte))
    append_escape(out, byte);
  else
    out.push_back(static_cast<char>(byte));
}

// The same for each byte of `bytes`, copying runs that need no encoding at once.
template <const ByteClass& set>
inline void append_encoded(std::string& out, std::string_view bytes) {
  for (;;) {
    std::size_t run = find_first<set>(bytes);
    out.append(bytes.data(), run);
    if (run == bytes.size()) return;
    append_escape(out, static_cast<unsigned char>(bytes[run]));
    bytes.remove_prefix(run + 1);
  }
}

}  // namespace url::detail
