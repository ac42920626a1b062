// Bytes up to the first newline are a base URL, the rest is parsed against
// it; the result, once serialized, must parse to itself without the base.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "url_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t newline = bytes.find('\n');
  if (newline == std::string_view::npos) return 0;
  auto base = url::parse(bytes.substr(0, newline));
  if (!base) return 0;
  auto parsed = url::parse(bytes.substr(newline + 1), &*base);
  if (parsed) check_parsed_url(*parsed);
  return 0;
}
