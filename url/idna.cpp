// Domain to ASCII: UTS #46 processing through ICU, with the options the URL
// Standard sets (CheckHyphens, VerifyDnsLength and UseSTD3ASCIIRules off;
// CheckBidi and CheckJoiners on; nontransitional).

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "url/detail/host.h"
#include "url/detail/utf8.h"

namespace url::detail {

namespace {

constexpr uint32_t url_options = UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII;

// ICU's UTS #46 objects are immutable once made, so one serves every thread.
const UIDNA* open_uts46(uint32_t options) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(options, &status);
  return U_SUCCESS(status) ? idna : nullptr;
}
const UIDNA* uts46_checking_bidi() {
  static const UIDNA* const instance = open_uts46(url_options | UIDNA_CHECK_BIDI);
  return instance;
}
const UIDNA* uts46_leaving_bidi() {
  static const UIDNA* const instance = open_uts46(url_options);
  return instance;
}

// Errors that only the options the URL Standard turns off would report.
constexpr std::uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// ICU's time grows with the square of a domain's length, so domains longer
// than this (far beyond DNS's 253) are converted a run of labels at a time.
constexpr std::size_t piece_length = 1024;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Lower-cases an ASCII domain into `out`. False when UTS #46 has more to do
// than that: the domain holds non-ASCII, or a label starting "xn--".
bool lowercase_plain_ascii(std::string_view domain, std::string& out) {
  out.resize(domain.size());
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= domain.size(); i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(domain.data() + i));
    if (_mm_movemask_epi8(v) != 0) return false;  // non-ASCII
    __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
    v = _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), v);
  }
#endif
  for (; i < domain.size(); ++i) {
    char c = domain[i];
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    out[i] = ascii_lower(c);
  }
  for (std::size_t at = out.find("xn--"); at != std::string::npos; at = out.find("xn--", at + 1))
    if (at == 0 || out[at - 1] == '.') return false;
  return true;
}

constexpr std::uint32_t icu_failed = ~std::uint32_t{0};

// Appends ICU's ToUnicode of `input` to `out`; returns the errors ICU found
// that the URL Standard does not ignore, or icu_failed when ICU fails.
std::uint32_t to_unicode_appending(std::string_view input, std::string& out) {
  const UIDNA* idna = uts46_leaving_bidi();
  if (idna == nullptr || input.size() > INT32_MAX / 4) return icu_failed;
  std::size_t start = out.size();
  out.resize(start + input.size() * 2 + 16);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToUnicodeUTF8(idna, input.data(), static_cast<int32_t>(input.size()), out.data() + start,
                                             static_cast<int32_t>(out.size() - start), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(start + static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return icu_failed;
    out.resize(start + static_cast<std::size_t>(length));
    return info.errors & ~ignored_errors;
  }
}

// Calls an ICU function that writes UTF-16 into `out`, growing it as asked.
template <class Call>
bool fill_utf16(std::u16string& out, Call call) {
  out.resize(out.capacity());
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = call(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return false;
    out.resize(static_cast<std::size_t>(length));
    return true;
  }
}

// Appends ICU's ToASCII of `input` to `out`, as to_unicode_appending does.
// It goes through ICU's UTF-16 interface, which is markedly faster than its
// UTF-8 one.
std::uint32_t to_ascii_appending(const UIDNA* idna, std::string_view input, std::string& out) {
  if (idna == nullptr || input.size() > INT32_MAX / 4) return icu_failed;
  thread_local std::u16string utf16, ascii16;
  bool converted = fill_utf16(utf16, [&](UChar* dest, int32_t capacity, UErrorCode& status) {
    int32_t length = 0;
    u_strFromUTF8(dest, capacity, &length, input.data(), static_cast<int32_t>(input.size()), &status);
    return length;
  });
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  converted = converted && fill_utf16(ascii16, [&](UChar* dest, int32_t capacity, UErrorCode& status) {
                info = UIDNA_INFO_INITIALIZER;
                return uidna_nameToASCII(idna, reinterpret_cast<const UChar*>(utf16.data()),
                                         static_cast<int32_t>(utf16.size()), dest, capacity, &info, &status);
              });
  std::uint32_t errors = converted ? info.errors & ~ignored_errors : icu_failed;
  if (converted) {
    for (char16_t unit : ascii16) {
      // ICU writes U+FFFD for what it rejects, and reports that as an error.
      if (unit >= 0x80) {
        errors |= UIDNA_ERROR_DISALLOWED;
        break;
      }
      out.push_back(static_cast<char>(unit));
    }
  }
  // Buffers that a huge domain grew are not kept.
  constexpr std::size_t kept_capacity = 1 << 16;
  if (utf16.capacity() > kept_capacity) std::u16string().swap(utf16);
  if (ascii16.capacity() > kept_capacity) std::u16string().swap(ascii16);
  return errors;
}

// Splits a long domain at dots into pieces of about piece_length bytes,
// calling `each` on every piece; stops and returns false when `each` does.
template <class Each>
bool for_each_piece(std::string_view domain, Each each) {
  for (std::size_t start = 0;;) {
    std::size_t end = domain.size();
    if (end - start > piece_length) {
      std::size_t dot = domain.rfind('.', start + piece_length);
      if (dot == std::string_view::npos || dot < start) dot = domain.find('.', start + piece_length);
      if (dot != std::string_view::npos) end = dot;
    }
    if (!each(domain.substr(start, end - start), end == domain.size())) return false;
    if (end == domain.size()) return true;
    start = end + 1;
  }
}

bool is_any_of(UCharDirection d, std::initializer_list<UCharDirection> set) {
  for (UCharDirection s : set)
    if (d == s) return true;
  return false;
}

bool is_right_to_left(UCharDirection d) {
  return is_any_of(d, {U_RIGHT_TO_LEFT, U_RIGHT_TO_LEFT_ARABIC, U_ARABIC_NUMBER});
}

std::vector<UCharDirection> directions(std::string_view text) {
  std::vector<UCharDirection> dirs;
  for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
    UChar32 c;
    U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
    dirs.push_back(u_charDirection(c));
  }
  return dirs;
}

// One label against the Bidi rule of RFC 5893, section 2, in a domain that
// holds right-to-left text. ICU 72 also requires every label to start with
// a letter, so it rejects "1.<Arabic letter>"; the URL Standard's tests,
// following later UTS #46, accept such a left-to-right label, as this does.
bool label_satisfies_bidi_rule(std::string_view label) {
  std::vector<UCharDirection> dirs = directions(label);
  if (dirs.empty()) return true;
  // The label's end, not counting trailing nonspacing marks.
  auto last = dirs.end();
  while (last != dirs.begin() && *(last - 1) == U_DIR_NON_SPACING_MARK) --last;
  if (last == dirs.begin()) return false;
  UCharDirection end = *(last - 1);
  if (is_any_of(dirs.front(), {U_RIGHT_TO_LEFT, U_RIGHT_TO_LEFT_ARABIC})) {
    bool has_en = false, has_an = false;
    for (UCharDirection d : dirs) {
      if (!is_any_of(d, {U_RIGHT_TO_LEFT, U_RIGHT_TO_LEFT_ARABIC, U_ARABIC_NUMBER, U_EUROPEAN_NUMBER,
                         U_EUROPEAN_NUMBER_SEPARATOR, U_COMMON_NUMBER_SEPARATOR, U_EUROPEAN_NUMBER_TERMINATOR,
                         U_OTHER_NEUTRAL, U_BOUNDARY_NEUTRAL, U_DIR_NON_SPACING_MARK}))
        return false;
      has_en = has_en || d == U_EUROPEAN_NUMBER;
      has_an = has_an || d == U_ARABIC_NUMBER;
    }
    return !(has_en && has_an) &&
           is_any_of(end, {U_RIGHT_TO_LEFT, U_RIGHT_TO_LEFT_ARABIC, U_EUROPEAN_NUMBER, U_ARABIC_NUMBER});
  }
  for (UCharDirection d : dirs) {
    if (!is_any_of(d, {U_LEFT_TO_RIGHT, U_EUROPEAN_NUMBER, U_EUROPEAN_NUMBER_SEPARATOR, U_COMMON_NUMBER_SEPARATOR,
                       U_EUROPEAN_NUMBER_TERMINATOR, U_OTHER_NEUTRAL, U_BOUNDARY_NEUTRAL, U_DIR_NON_SPACING_MARK}))
      return false;
  }
  return is_any_of(end, {U_LEFT_TO_RIGHT, U_EUROPEAN_NUMBER});
}

// The Bidi rule over a whole domain, given in ASCII: it applies only when
// some label holds right-to-left text.
bool satisfies_bidi_rule(std::string_view ascii) {
  std::string unicode;
  bool converted = for_each_piece(ascii, [&](std::string_view piece, bool last) {
    if (to_unicode_appending(piece, unicode) != 0) return false;
    if (!last) unicode.push_back('.');
    return true;
  });
  if (!converted) return false;
  bool has_right_to_left = false;
  for (UCharDirection d : directions(unicode)) has_right_to_left = has_right_to_left || is_right_to_left(d);
  if (!has_right_to_left) return true;
  for (std::size_t start = 0; start <= unicode.size();) {
    std::size_t dot = unicode.find('.', start);
    if (!label_satisfies_bidi_rule(std::string_view(unicode).substr(start, dot - start))) return false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return true;
}

bool icu_to_ascii(std::string_view domain, std::string& out) {
  out.clear();
  if (domain.size() <= piece_length) {
    // The common case: ICU checks the Bidi rule, and only its verdict
    // against a domain is looked at again.
    std::uint32_t errors = to_ascii_appending(uts46_checking_bidi(), domain, out);
    return errors == 0 || (errors == UIDNA_ERROR_BIDI && satisfies_bidi_rule(out));
  }
  bool converted = for_each_piece(domain, [&](std::string_view piece, bool last) {
    if (to_ascii_appending(uts46_leaving_bidi(), piece, out) != 0) return false;
    if (!last) out.push_back('.');
    return true;
  });
  return converted && satisfies_bidi_rule(out);
}

}  // namespace

bool domain_to_ascii(std::string_view domain, std::string& out) {
  if (!lowercase_plain_ascii(domain, out) && !icu_to_ascii(domain, out)) return false;
  return !out.empty();
}

}  // namespace url::detail
