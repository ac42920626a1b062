// Parses arbitrary bytes; every URL that comes out must hold the
// properties of url_properties.h (above all: its href parses to itself).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "url_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = url::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parsed) check_parsed_url(*parsed);
  return 0;
}
