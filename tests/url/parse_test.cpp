// Parser behaviour that the JSON tables cannot express: failure reasons,
// invalid UTF-8, the record-level accessors and very large inputs.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "test_support.h"

namespace {

using url_test::parse_exact;

const std::string fffd_encoded = "%EF%BF%BD";

TEST(Parse, FailureReasons) {
  const std::pair<std::string, url::Failure> cases[] = {
      {"no scheme", url::Failure::missing_scheme_non_relative_url},
      {"https://", url::Failure::host_missing},
      {"https://user@/", url::Failure::host_missing},
      {"http://:80/", url::Failure::host_missing},
      {"sc://a<b/", url::Failure::host_invalid_code_point},
      {"https://\xC2\xAD/", url::Failure::domain_to_ascii},  // maps to nothing
      {"https://a%20b/", url::Failure::domain_invalid_code_point},
      {"http://1.2.3.4.5/", url::Failure::ipv4_invalid},
      {"http://0x1g.1/", url::Failure::ipv4_invalid},
      {"http://256.1.1.1/", url::Failure::ipv4_out_of_range},
      {"http://[::1/", url::Failure::ipv6_invalid},
      {"http://x:1a/", url::Failure::port_invalid},
      {"http://x:65536/", url::Failure::port_out_of_range},
  };
  for (const auto& [input, reason] : cases) {
    auto parsed = parse_exact(input);
    ASSERT_FALSE(parsed) << input << " parsed as " << parsed->href();
    EXPECT_EQ(parsed.error(), reason) << input << ": " << url::describe(parsed.error());
  }
  EXPECT_EQ(url::describe(url::Failure::port_out_of_range), "port-out-of-range");
}

// Invalid UTF-8 is read as U+FFFD, wherever it stands.
TEST(Parse, InvalidUtf8BecomesReplacementCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://x/\xFF?\xC3#\xED\xA0\x80",
       "https://x/" + fffd_encoded + "?" + fffd_encoded + "#" + fffd_encoded + fffd_encoded + fffd_encoded},
      {"sc://\xFF/", "sc://" + fffd_encoded + "/"},
      {"data:\x80", "data:" + fffd_encoded},
      {"https://u\xFE@x/", "https://u" + fffd_encoded + "@x/"},
  };
  for (const auto& [input, href] : cases) {
    auto parsed = parse_exact(input);
    ASSERT_TRUE(parsed) << input;
    EXPECT_EQ(parsed->href(), href);
  }
  // U+FFFD is not allowed in a domain.
  EXPECT_EQ(parse_exact("https://\xFF/").error(), url::Failure::domain_to_ascii);
}

TEST(Parse, RecordAccessors) {
  struct Case {
    std::string input;
    url::HostKind host_kind;
    bool special;
    bool opaque_path;
    std::optional<std::uint16_t> port;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
  };
  using K = url::HostKind;
  const Case cases[] = {
      {"https://a.example:8443/?#", K::domain, true, false, 8443, "", ""},
      {"https://a.example:443/", K::domain, true, false, std::nullopt, std::nullopt, std::nullopt},
      {"http://10.0.0.1/?q", K::ipv4, true, false, std::nullopt, "q", std::nullopt},
      {"ws://[::1]:1/#f", K::ipv6, true, false, 1, std::nullopt, "f"},
      {"file:///tmp", K::empty, true, false, std::nullopt, std::nullopt, std::nullopt},
      {"sc://h%20x:0/", K::opaque, false, false, 0, std::nullopt, std::nullopt},
      {"sc:///p", K::empty, false, false, std::nullopt, std::nullopt, std::nullopt},
      {"mailto:a@b?subject=x", K::none, false, true, std::nullopt, "subject=x", std::nullopt},
      {"sc:/p", K::none, false, false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto u = parse_exact(c.input);
    ASSERT_TRUE(u) << c.input;
    EXPECT_EQ(u->host_kind(), c.host_kind) << c.input;
    EXPECT_EQ(u->is_special(), c.special) << c.input;
    EXPECT_EQ(u->has_opaque_path(), c.opaque_path) << c.input;
    EXPECT_EQ(u->port_number(), c.port) << c.input;
    EXPECT_EQ(u->query(), c.query) << c.input;
    EXPECT_EQ(u->fragment(), c.fragment) << c.input;
    EXPECT_TRUE(u->offsets_consistent()) << c.input;
  }
}

TEST(Parse, StripsSurroundingControlsAndSpaces) {
  const char raw[] = "\0 \x1F https://x/a b \t\x01";
  auto u = parse_exact(std::string(raw, sizeof raw - 1));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->href(), "https://x/a%20b");
}

// A 1 MB input in each component parses to the expected size; slowness
// would show in `make bench`, which times the same shapes.
TEST(Parse, MegabyteInputs) {
  const std::size_t mb = 1 << 20;
  const std::string a(mb, 'a');
  struct Case {
    std::string input;
    std::size_t href_size;
  };
  std::string dots;
  for (std::size_t i = 0; i < mb / 3; ++i) dots += "../";
  std::string ats;
  for (std::size_t i = 0; i < mb / 2; ++i) ats += "a@";
  const Case cases[] = {
      {"https://x/" + a, 10 + mb},
      {"https://x/?" + std::string(mb, ' ') + "z", 12 + 3 * mb},
      {"https://" + a + "/", 9 + mb},
      {"sc://" + a + "/", 6 + mb},
      {"https://x/" + dots + "y", 11},
      {"https://" + ats + "h/", 8 + 4 * (mb / 2)},  // every '@' but the last becomes %40
      {"data:" + a, 5 + mb},
      {"https://x/#" + std::string(mb, '\xFF'), 11 + 9 * mb},
  };
  for (const Case& c : cases) {
    auto u = parse_exact(c.input);
    ASSERT_TRUE(u) << c.input.substr(0, 40);
    EXPECT_EQ(u->href().size(), c.href_size) << c.input.substr(0, 40);
    EXPECT_TRUE(u->offsets_consistent());
  }
}

// Domains over 1 KiB reach ICU a run of labels at a time; the result must
// be what converting each label alone gives, and the Bidi rule must still
// look at the whole domain.
TEST(Parse, LongDomainsConvertLikeTheirLabels) {
  std::string domain, expected;
  for (int i = 0; i < 400; ++i) {
    domain += "B\u00FCcher.";
    expected += "xn--bcher-kva.";
  }
  auto u = parse_exact("https://" + domain + "de/");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->hostname(), expected + "de");

  // Right-to-left text at the very end: every earlier label is held to the
  // Bidi rule, and "a-" ends in a hyphen, which the rule forbids.
  std::string arabic = "\xD9\x8A";  // U+064A
  std::string ltr, bad_ltr;
  for (int i = 0; i < 600; ++i) {
    ltr += "a.";
    bad_ltr += i == 10 ? "a-." : "a.";
  }
  auto bidi = parse_exact("https://" + ltr + arabic + "/");
  ASSERT_TRUE(bidi);
  EXPECT_EQ(bidi->hostname(), ltr + "xn--mhb");
  auto rejected = parse_exact("https://" + bad_ltr + arabic + "/");
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error(), url::Failure::domain_to_ascii);
  // Short domains go to ICU whole and must agree.
  EXPECT_FALSE(parse_exact("https://a-." + arabic + "/"));
  EXPECT_TRUE(parse_exact("https://a." + arabic + "/"));
}

TEST(Parse, BaseKeepsItsOwnStorage) {
  auto base = parse_exact("https://a.example/dir/page?q#f");
  ASSERT_TRUE(base);
  url::Url copy = *base;
  auto resolved = parse_exact("../x", &copy);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->href(), "https://a.example/x");
  EXPECT_EQ(copy, *base);
}

}  // namespace
