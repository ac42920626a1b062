// Domain to ASCII: UTS #46 processing through ICU, with the options the URL
// Standard sets (CheckHyphens, VerifyDnsLength and UseSTD3ASCIIRules off;
// CheckBidi and CheckJoiners on; nontransitional).

#include <unicode/uidna.h>

#include <cstdint>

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
    if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0) return Failure::domain_to_ascii;
    out.resize(static_cast<std::size_t>(length));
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
