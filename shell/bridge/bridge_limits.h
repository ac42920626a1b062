#pragma once
// What the bridge accepts from a page, shared by both ends of its transport:
// the page's side refuses an oversized call before it travels, native code
// again whatever it is sent. No dependencies, for the web process's side.

#include <cstddef>
#include <string_view>

namespace shell {

// Calls larger or more deeply nested than this are refused unread.
inline constexpr std::size_t kMaxCallBytes = 4 * 1024 * 1024;
inline constexpr int kMaxCallDepth = 128;
inline constexpr std::string_view kCallTooLarge = "the call is larger than the bridge accepts";

}  // namespace shell
