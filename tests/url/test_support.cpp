/*
 * Loads the JSON tables for the URL tests and parses inputs from buffers of their exact size,
 * optionally against a base that is parsed the same way first.
 */
#include "test_support.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "url/tools/json_text.h"

namespace url_test {

nlohmann::json load_json(const std::string& relative_path) {
  std::string path = std::string(URL_TESTDATA_DIR) + "/" + relative_path;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::stringstream text;
  text << file.rdbuf();
  return nlohmann::json::parse(url::tools::replace_lone_surrogate_escapes(text.str()));
}

url::Result<url::Url> parse_exact(const std::string& input, const url::Url* base) {
  // The copy has no terminator or spare byte, so a memory checker can catch a read past the end.
  // It is freed on return, so the resulting Url must not point into it.
  auto buffer = std::make_unique<char[]>(input.size());
  std::memcpy(buffer.get(), input.data(), input.size());
  return url::parse(std::string_view(buffer.get(), input.size()), base);
}

url::Result<url::Url> parse_exact(const std::string& input, const std::optional<std::string>& base) {
  if (!base) return parse_exact(input);
  auto parsed_base = parse_exact(*base);
  if (!parsed_base) return parsed_base.error();
  return parse_exact(input, &*parsed_base);
}

}  // namespace url_test
