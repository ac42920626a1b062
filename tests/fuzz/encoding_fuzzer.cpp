// The encoding helpers: decoding repairs UTF-8 for good, encoding and
// decoding are inverses, and the form parser hands out valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "url/url.h"

namespace {

bool is_valid_utf8(const std::string& s) { return url::utf8_decode_lossy(s) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::string text = url::utf8_decode_lossy(bytes);
  FUZZ_CHECK(is_valid_utf8(text));
  FUZZ_CHECK(url::encode_uri_component(bytes) == url::encode_uri_component(text));
  FUZZ_CHECK(url::percent_decode(url::encode_uri_component(text)) == text);

  for (const auto& [name, value] : url::parse_form_urlencoded(bytes)) {
    FUZZ_CHECK(is_valid_utf8(name));
    FUZZ_CHECK(is_valid_utf8(value));
  }
  return 0;
}
