// Runs the upstream URL test data, and our own cases in the same format,
// checking every case: failure where failure is expected, otherwise every
// component the case gives. Prints how many cases pass.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using nlohmann::json;

// Inputs whose expectation this library does not meet, each with the
// reason. Empty: every upstream case passes.
const std::map<std::string, std::string> known_differences = {};

std::string as_json(const std::string& s) { return json(s).dump(); }

struct Tally {
  int passed = 0;
  int failed = 0;
  int known = 0;
  void print(const std::string& file) const {
    std::cout << "[ conformance ] " << file << ": " << passed + failed + known << " cases, " << passed << " pass, "
              << failed << " fail, " << known << " known differences\n";
  }
};

// Records a case's outcome: `problem` is empty when the case passes.
void record(Tally& tally, const std::string& input, const std::string& problem) {
  auto known = known_differences.find(input);
  if (known != known_differences.end()) {
    ++tally.known;
    EXPECT_FALSE(problem.empty()) << as_json(input) << " passes now: drop it from known_differences";
    return;
  }
  if (problem.empty()) {
    ++tally.passed;
  } else {
    ++tally.failed;
    ADD_FAILURE() << as_json(input) << ": " << problem;
  }
}

// Every component the case lists, compared with ours; also the offsets and
// that the href parses to itself.
std::string compare_components(const json& expected, const url::Url& u) {
  const std::pair<const char*, std::string> actual[] = {
      {"href", std::string(u.href())},
      {"protocol", std::string(u.protocol())},
      {"username", std::string(u.username())},
      {"password", std::string(u.password())},
      {"host", std::string(u.host())},
      {"hostname", std::string(u.hostname())},
      {"port", std::string(u.port())},
      {"pathname", std::string(u.pathname())},
      {"search", std::string(u.search())},
      {"hash", std::string(u.hash())},
      {"origin", u.origin()},
  };
  std::string problem;
  for (const auto& [name, value] : actual) {
    if (expected.contains(name) && expected[name] != value)
      problem += std::string(name) + " " + as_json(value) + " instead of " + expected[name].dump() + "; ";
  }
  if (!u.offsets_consistent()) problem += "component offsets disagree with href; ";
  auto again = url_test::parse_exact(std::string(u.href()));
  if (!again || again->href() != u.href()) problem += "href does not parse to itself; ";
  return problem;
}

Tally run_url_table(const std::string& file) {
  Tally tally;
  for (const json& entry : url_test::load_json(file)) {
    if (entry.is_string()) continue;  // a comment
    std::string input = entry.at("input");
    std::optional<std::string> base;
    if (!entry.at("base").is_null()) base = entry.at("base").get<std::string>();
    auto parsed = url_test::parse_exact(input, base);
    std::string problem;
    if (entry.value("failure", false)) {
      if (parsed) problem = "parsed as " + as_json(std::string(parsed->href())) + " but must fail";
    } else if (!parsed) {
      problem = "failed (" + std::string(url::describe(parsed.error())) + ") but must parse";
    } else {
      problem = compare_components(entry, *parsed);
    }
    record(tally, input, problem);
  }
  tally.print(file);
  return tally;
}

TEST(UrlConformance, UpstreamUrlTestData) {
  Tally tally = run_url_table("wpt/urltestdata.json");
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GT(tally.passed, 800) << "the data file did not load in full";
}

TEST(UrlConformance, OwnUrlTestData) {
  Tally tally = run_url_table("extra_urltestdata.json");
  EXPECT_EQ(tally.failed, 0);
}

// Domain to ASCII, seen through the host of a special URL.
TEST(UrlConformance, UpstreamToAscii) {
  Tally tally;
  for (const json& entry : url_test::load_json("wpt/toascii.json")) {
    if (entry.is_string()) continue;
    std::string input = entry.at("input");
    auto parsed = url_test::parse_exact("https://" + input + "/x");
    std::string problem;
    if (entry.at("output").is_null()) {
      if (parsed) problem = "host " + as_json(std::string(parsed->host())) + " but must fail";
    } else if (!parsed) {
      problem = "failed (" + std::string(url::describe(parsed.error())) + ")";
    } else {
      std::string output = entry.at("output");
      if (parsed->host() != output || parsed->hostname() != output || parsed->pathname() != "/x")
        problem = "host " + as_json(std::string(parsed->host())) + " instead of " + as_json(output);
    }
    record(tally, input, problem);
  }
  tally.print("wpt/toascii.json");
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GT(tally.passed, 40);
}

// The UTF-8 column of the percent-encoding data, through the query and the
// fragment of a special URL.
TEST(UrlConformance, UpstreamPercentEncoding) {
  Tally tally;
  for (const json& entry : url_test::load_json("wpt/percent-encoding.json")) {
    if (entry.is_string()) continue;
    std::string input = entry.at("input");
    std::string output = entry.at("output").at("utf-8");
    auto parsed = url_test::parse_exact("https://doesnotmatter.invalid/?" + input + "#" + input);
    std::string problem;
    if (!parsed)
      problem = "failed";
    else if (parsed->search() != "?" + output || parsed->hash() != "#" + output)
      problem = "search " + as_json(std::string(parsed->search())) + ", hash " + as_json(std::string(parsed->hash())) +
                " instead of " + as_json(output);
    record(tally, input, problem);
  }
  tally.print("wpt/percent-encoding.json");
  EXPECT_EQ(tally.failed, 0);
  EXPECT_GT(tally.passed, 0);
}

}  // namespace
