// url-parse [--base BASE] INPUT   prints the parsed URL as one JSON object
// url-parse --lines               reads [input, base] JSON arrays, one a line,
//                                 and prints one JSON object a line
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "url/tools/json_text.h"
#include "url/url.h"

namespace {

using Json = nlohmann::ordered_json;

Json components(const url::Url& u) {
  return Json{{"href", u.href()},         {"protocol", u.protocol()}, {"username", u.username()},
              {"password", u.password()}, {"host", u.host()},         {"hostname", u.hostname()},
              {"port", u.port()},         {"pathname", u.pathname()}, {"search", u.search()},
              {"hash", u.hash()},         {"origin", u.origin()}};
}

// Parses input against an optional base given as text; a base that is not a
// URL fails the whole parse, as it does for the URL constructor.
url::Result<url::Url> parse_with_base(std::string_view input, const std::optional<std::string>& base_text) {
  if (!base_text) return url::parse(input);
  auto base = url::parse(*base_text);
  if (!base) return base.error();
  return url::parse(input, &*base);
}

int run_lines() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    Json out;
    try {
      Json pair = Json::parse(url::tools::replace_lone_surrogate_escapes(line));
      std::optional<std::string> base;
      if (!pair.at(1).is_null()) base = pair.at(1).get<std::string>();
      auto parsed = parse_with_base(pair.at(0).get<std::string>(), base);
      out = parsed ? components(*parsed) : Json{{"failure", true}};
    } catch (const Json::exception& e) {
      std::cerr << "url-parse: not a JSON [input, base] array: " << e.what() << '\n';
      return 2;
    }
    std::cout << out.dump() << '\n';
  }
  return 0;
}

int usage() {
  std::cerr << "usage: url-parse [--base BASE] INPUT\n"
               "       url-parse --lines   (reads [input, base] JSON arrays from standard input)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> base;
  std::optional<std::string> input;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--lines" && argc == 2) return run_lines();
    if (arg == "--base" && i + 1 < argc && !base) {
      base = argv[++i];
    } else if (!input && (arg.empty() || arg[0] != '-' || arg == "-")) {
      input = argv[i];
    } else if (arg == "--" && i + 1 == argc - 1 && !input) {
      input = argv[++i];
    } else {
      return usage();
    }
  }
  if (!input) return usage();

  if (base && !url::parse(*base)) {
    std::cerr << "url-parse: the base is not a URL: " << url::describe(url::parse(*base).error()) << '\n';
    return 1;
  }
  auto parsed = parse_with_base(*input, base);
  if (!parsed) {
    std::cerr << "url-parse: not a URL: " << url::describe(parsed.error()) << '\n';
    return 1;
  }
  std::cout << components(*parsed).dump(2) << '\n';
  return 0;
}
