#pragma once
// Percent-encoding, percent-decoding, UTF-8 decoding and the
// application/x-www-form-urlencoded parser, as the URL Standard defines them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace url {

// Each "%XX" (two hex digits) becomes its byte; everything else, '+' included,
// is kept as it is. The result may be invalid UTF-8.
//   percent_decode("a%20b+c%zz") == "a b+c%zz"
std::string percent_decode(std::string_view input);

// Replaces each invalid UTF-8 sequence with U+FFFD, as "UTF-8 decode without
// BOM" does (a leading BOM is kept): the result is valid UTF-8.
//   utf8_decode_lossy("a\xFF" "b") == "a\uFFFDb"
std::string utf8_decode_lossy(std::string_view bytes);

// What JavaScript's encodeURIComponent returns for the same text: everything
// but ASCII letters, digits and - _ . ! ~ * ' ( ) is percent-encoded as UTF-8.
// Invalid UTF-8 is encoded as U+FFFD would be.
//   encode_uri_component("a b/é") == "a%20b%2F%C3%A9"
std::string encode_uri_component(std::string_view input);

// Splits a query (without its '?') into name/value pairs: split on '&', skip
// empty pieces, split each at its first '=', '+' becomes a space, then
// percent-decode and UTF-8 decode with U+FFFD for invalid sequences.
//   parse_form_urlencoded("a=1&b=x+y%21&c") == {{"a","1"}, {"b","x y!"}, {"c",""}}
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view query_without_question_mark);

}  // namespace url
