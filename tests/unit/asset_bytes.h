#pragma once
// A test page's text as the bytes of an embedded asset.

#include <cstdint>
#include <span>
#include <string_view>

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
