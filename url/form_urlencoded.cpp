/*
 * Cuts the query at each '&' through views that advance over the input, then decodes name and
 * value separately into owned strings, so escaped separators cannot split a pair.
 */
#include <algorithm>

#include "url/encoding.h"

namespace url {

namespace {

// '+' to space, percent-decode, then UTF-8 decode with replacement.
std::string decode_form_value(std::string_view raw) {
  std::string spaced(raw);
  // Must run before percent-decoding, or the '+' that "%2B" decodes to would become a space too.
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  return utf8_decode_lossy(percent_decode(spaced));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view query_without_question_mark) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string_view rest = query_without_question_mark;
  while (!rest.empty()) {
    std::size_t amp = rest.find('&');
    std::string_view piece = rest.substr(0, amp);
    // The npos test matters: npos + 1 wraps to 0 and would restart the loop on the same text.
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
    pairs.emplace_back(decode_form_value(name), decode_form_value(value));
  }
  return pairs;
}

}  // namespace url
