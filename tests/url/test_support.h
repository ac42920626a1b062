#pragma once
// Helpers shared by the URL tests: JSON data files and parsing from
// exact-size heap buffers, so AddressSanitizer sees any read past the end.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "url/url.h"

namespace url_test {

// Reads a JSON file from the test data directory (URL_TESTDATA_DIR), with
// lone surrogate escapes turned into U+FFFD first.
nlohmann::json load_json(const std::string& relative_path);

// url::parse on a copy of `input` in a heap buffer of exactly its size.
url::Result<url::Url> parse_exact(const std::string& input, const url::Url* base = nullptr);

// Parses input against base text as the URL constructor does: a base that
// does not parse fails the whole parse.
url::Result<url::Url> parse_exact(const std::string& input, const std::optional<std::string>& base);

}  // namespace url_test
