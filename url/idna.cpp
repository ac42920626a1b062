// Domain to ASCII: UTS #46 processing through ICU, with the options the URL
// Standard sets (CheckHyphens, VerifyDnsLength and UseSTD3ASCIIRules off;
// CheckBidi and CheckJoiners on; nontransitional).

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "url/detail/host.h"
#include "url/detail/utf8.h"

namespace url::detail {

namespace {

const UIDNA* uts46() {
  // ICU's UTS #46 object is immutable once made, so one serves every thread.
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  return instance;
}

// Errors that only the options the URL Standard turns off would report.
constexpr std::uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                                         UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                         UIDNA_ERROR_HYPHEN_3_4;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// ASCII with no label starting "xn--": UTS #46 only lower-cases such a domain.
bool needs_only_lowercasing(std::string_view domain) {
  if (!is_ascii(domain)) return false;
  for (std::size_t start = 0; start <= domain.size();) {
    std::size_t dot = domain.find('.', start);
    std::string_view label = domain.substr(start, dot - start);
    if (label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
        label[2] == '-' && label[3] == '-')
      return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

bool is_any_of(UCharDirection d, std::initializer_list<UCharDirection> set) {
  for (UCharDirection s : set)
    if (d == s) return true;
  return false;
}

// One label against the Bidi rule of RFC 5893, section 2, in a domain that
// holds right-to-left text.
bool label_satisfies_bidi_rule(std::string_view label) {
  std::vector<UCharDirection> dirs;
  for (int32_t i = 0; i < static_cast<int32_t>(label.size());) {
    UChar32 c;
    U8_NEXT(label.data(), i, static_cast<int32_t>(label.size()), c);
    dirs.push_back(u_charDirection(c));
  }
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
                         U_EUROPEAN_NUMBER_SEPARATOR, U_COMMON_NUMBER_SEPARATOR,
                         U_EUROPEAN_NUMBER_TERMINATOR, U_OTHER_NEUTRAL, U_BOUNDARY_NEUTRAL,
                         U_DIR_NON_SPACING_MARK}))
        return false;
      has_en = has_en || d == U_EUROPEAN_NUMBER;
      has_an = has_an || d == U_ARABIC_NUMBER;
    }
    return !(has_en && has_an) &&
           is_any_of(end, {U_RIGHT_TO_LEFT, U_RIGHT_TO_LEFT_ARABIC, U_EUROPEAN_NUMBER, U_ARABIC_NUMBER});
  }
  for (UCharDirection d : dirs) {
    if (!is_any_of(d, {U_LEFT_TO_RIGHT, U_EUROPEAN_NUMBER, U_EUROPEAN_NUMBER_SEPARATOR,
                       U_COMMON_NUMBER_SEPARATOR, U_EUROPEAN_NUMBER_TERMINATOR, U_OTHER_NEUTRAL,
                       U_BOUNDARY_NEUTRAL, U_DIR_NON_SPACING_MARK}))
      return false;
  }
  return is_any_of(end, {U_LEFT_TO_RIGHT, U_EUROPEAN_NUMBER});
}

// ICU 72 applies the Bidi rule's first condition (a label starts with a
// letter) to every label of a domain holding right-to-left text, so it
// rejects "1.\u064A"; the URL Standard's tests, following later UTS #46,
// accept a left-to-right label that starts with a digit there. When the
// Bidi rule is ICU's only complaint, it is checked again here, on the
// Unicode form of the labels, without that condition for such labels.
bool satisfies_bidi_rule(const UIDNA* idna, std::string_view ascii) {
  std::string unicode(ascii.size() * 4 + 16, '\0');
  UErrorCode status = U_ZERO_ERROR;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t length = uidna_nameToUnicodeUTF8(idna, ascii.data(), static_cast<int32_t>(ascii.size()),
                                           unicode.data(), static_cast<int32_t>(unicode.size()),
                                           &info, &status);
  if (U_FAILURE(status)) return false;
  unicode.resize(static_cast<std::size_t>(length));
  for (std::size_t start = 0; start <= unicode.size();) {
    std::size_t dot = unicode.find('.', start);
    if (!label_satisfies_bidi_rule(std::string_view(unicode).substr(start, dot - start))) return false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return true;
}

Result<std::string> icu_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || domain.size() > INT32_MAX) return Failure::domain_to_ascii;
  std::string out(domain.size() + 16, '\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                            out.data(), static_cast<int32_t>(out.size()), &info,
                                            &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return Failure::domain_to_ascii;
    out.resize(static_cast<std::size_t>(length));
    std::uint32_t errors = info.errors & ~ignored_errors;
    if (errors == UIDNA_ERROR_BIDI && satisfies_bidi_rule(idna, out)) errors = 0;
    if (errors != 0) return Failure::domain_to_ascii;
    return out;
  }
}

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
  std::string ascii;
  if (needs_only_lowercasing(domain)) {
    ascii.resize(domain.size());
    for (std::size_t i = 0; i < domain.size(); ++i) ascii[i] = ascii_lower(domain[i]);
  } else {
    auto converted = icu_to_ascii(domain);
    if (!converted) return converted;
    ascii = *std::move(converted);
  }
  if (ascii.empty()) return Failure::domain_to_ascii;
  return ascii;
}

}  // namespace url::detail
