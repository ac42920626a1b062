/*
 * Steps through a fixed table by binary search, so kLevels must stay in ascending order.
 */
#include "shell/zoom_levels.h"

#include <algorithm>
#include <array>

namespace shell {
namespace {

constexpr std::array kLevels{30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 300};

}  // namespace

bool is_zoom_level(int percent) { return std::ranges::binary_search(kLevels, percent); }

int zoom_in(int percent) {
  // 100 and 105 both give 110; 400 stays 400.
  auto next = std::ranges::upper_bound(kLevels, percent);
  return next == kLevels.end() ? std::max(percent, kLevels.back()) : *next;
}

int zoom_out(int percent) {
  // 105 gives 100, 100 gives 90; 20 stays 20.
  auto at = std::ranges::lower_bound(kLevels, percent);
  return at == kLevels.begin() ? std::min(percent, kLevels.front()) : *std::prev(at);
}

}  // namespace shell
