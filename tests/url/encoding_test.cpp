// percent_decode, utf8_decode_lossy, encode_uri_component and the
// form-urlencoded parser, each against a table of cases.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "url/url.h"

namespace {

using namespace std::string_literals;

const std::string fffd = "\xEF\xBF\xBD";

TEST(PercentDecode, DecodesOnlyWellFormedEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a%20b+c", "a b+c"},  // '+' is not a space here
      {"%41%4a%4A", "AJJ"},  // either case of hex digit
      {"%", "%"},            // too short to be an escape
      {"%4", "%4"},
      {"x%4", "x%4"},
      {"%zz%4g", "%zz%4g"},   // not hex
      {"%%41", "%A"},         // the first '%' stays, the second escapes
      {"%FF%00", "\xFF\0"s},  // any byte, NUL too, UTF-8 or not
      {"%E2%80%A0", "\xE2\x80\xA0"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(url::percent_decode(input), expected) << input;
}

TEST(Utf8DecodeLossy, ReplacesEachMaximalInvalidSubpart) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},  // valid two- and four-byte forms
      {"a\xFFz", "a" + fffd + "z"},
      {"a\xC3", "a" + fffd},      // truncated at the end
      {"\xE2\x80x", fffd + "x"},  // truncated: one replacement
      {"\xF0\x9F\x98", fffd},
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
      {"\xC0\xAF", fffd + fffd},                        // overlong
      {"\xE0\x80\xAF", fffd + fffd + fffd},             // overlong three-byte form
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\x80\x80", fffd + fffd},                        // lone continuation bytes
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},               // a BOM is kept
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(url::utf8_decode_lossy(input), expected) << input;
}

TEST(EncodeUriComponent, MatchesJavaScript) {
  const std::pair<std::string, std::string> cases[] = {
      {"a b/\xC3\xA9", "a%20b%2F%C3%A9"},
      {"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
      {"#$&+,/:;=?@", "%23%24%26%2B%2C%2F%3A%3B%3D%3F%40"},
      {"\"<>[\\]^`{|}%", "%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%25"},
      {"\x00\x1F\x7F"s, "%00%1F%7F"},
      {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},
      {"\xFF", "%EF%BF%BD"},  // invalid UTF-8 encodes as U+FFFD
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(url::encode_uri_component(input), expected) << input;
}

TEST(EncodeUriComponent, RoundTripsThroughPercentDecode) {
  const std::string text = "https://play.example/?a=b&c=d e#\xE2\x80\xA0%";
  EXPECT_EQ(url::percent_decode(url::encode_uri_component(text)), text);
}

TEST(FormUrlencoded, SplitsDecodesAndRepairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const std::pair<std::string, Pairs> cases[] = {
      {"a=1&b=x+y%21&c", {{"a", "1"}, {"b", "x y!"}, {"c", ""}}},
      {"", {}},
      {"&&", {}},  // empty pieces are skipped
      {"=&=x&", {{"", ""}, {"", "x"}}},
      {"a=b=c", {{"a", "b=c"}}},              // only the first '=' splits
      {"a%2Bb=c%26d%3D", {{"a+b", "c&d="}}},  // escapes decode after splitting
      {"+%20+=", {{"   ", ""}}},
      {"%zz=%F0%9F%98%80%FF", {{"%zz", "\xF0\x9F\x98\x80" + fffd}}},
      {"q=%E2%80", {{"q", fffd}}},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(url::parse_form_urlencoded(input), expected) << input;
}

}  // namespace
