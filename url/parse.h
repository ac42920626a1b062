#pragma once
// The URL parser of the WHATWG URL Standard, for UTF-8 input.

#include <cstddef>
#include <string_view>

#include "url/record.h"
#include "url/result.h"

namespace url {

// Inputs longer than this are refused (Failure::input_too_long).
inline constexpr std::size_t max_input_length = std::size_t{1} << 28;

// Parses `input`, resolved against `base` when it is relative. Invalid UTF-8
// in the input is read as U+FFFD, as a browser's string conversion does.
//
//   if (auto u = url::parse("HTTPS://Example.COM/a/../b?x#y")) {
//     u->href();      // "https://example.com/b?x#y"
//     u->hostname();  // "example.com"
//   }
//   auto base = url::parse("https://example.com/dir/page");
//   auto rel = url::parse("../other", &*base);  // "https://example.com/other"
//   auto bad = url::parse("https://exa mple.com");
//   url::describe(bad.error());                 // "domain-invalid-code-point"
[[nodiscard]] Result<Url> parse(std::string_view input, const Url* base = nullptr);

}  // namespace url
