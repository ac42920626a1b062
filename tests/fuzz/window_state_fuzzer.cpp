// The state file's reader on whatever the file may hold (a damaged disk, a
// hand edit, another program's file): nothing crashes, what it accepts lies
// within the bounds the window is opened with, and what it accepts it writes
// back to the same state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shell/window_state.h"
#include "shell/zoom_levels.h"

namespace {

// X11 coordinates are 16-bit.
constexpr int kLargest = 32767;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = shell::parse_window_state(text);
  if (!state) return 0;
  FUZZ_CHECK(text.find('\0') == std::string_view::npos);
  FUZZ_CHECK(state->normal.size.width >= 1 && state->normal.size.width <= kLargest);
  FUZZ_CHECK(state->normal.size.height >= 1 && state->normal.size.height <= kLargest);
  if (state->normal.position) {
    FUZZ_CHECK(state->normal.position->x >= -kLargest && state->normal.position->x <= kLargest);
    FUZZ_CHECK(state->normal.position->y >= -kLargest && state->normal.position->y <= kLargest);
  }
  FUZZ_CHECK(shell::is_zoom_level(state->zoom_percent));
  // The file's text names every field, so equal texts are equal states.
  const std::string written = shell::format_window_state(*state);
  const auto again = shell::parse_window_state(written);
  FUZZ_CHECK(again && shell::format_window_state(*again) == written);
  return 0;
}
