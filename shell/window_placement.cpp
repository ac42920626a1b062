/*
 * Fits a saved window rectangle to the current monitors by plain arithmetic, with no state kept
 * between calls. It picks a monitor by shared area, clamps the size to that monitor, and only then
 * clamps the position, because the position depends on the fitted size.
 */
#include "shell/window_placement.h"

#include <algorithm>

namespace shell {
namespace {

// Area both rectangles cover, 0 when they are apart or only touch. Without the sign test, two
// negative spans would multiply into a positive area.
long long overlap(const Rect& a, const Rect& b) {
  const long long width = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const long long height = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

// The start coordinate along one axis that puts `length` inside [start, start + room).
int inside(int wanted, int length, int start, int room) {
  // The outer max wins when the length exceeds the room: inside(1800, 800, 0, 1920) gives 1120,
  // while inside(50, 2000, 0, 1920) gives 0.
  return std::max(start, std::min(wanted, start + room - length));
}

}  // namespace

Placement place_window(const Placement& remembered, const std::vector<Rect>& work_areas, std::size_t primary,
                       Size minimum) {
  if (work_areas.empty()) return remembered;
  const Rect* monitor = &work_areas[std::min(primary, work_areas.size() - 1)];
  bool seen = false;
  if (remembered.position) {
    const Rect window{remembered.position->x, remembered.position->y, remembered.size.width, remembered.size.height};
    long long best = 0;
    for (const auto& area : work_areas) {
      // Strictly greater, so the first area wins a tie and a window overlapping none keeps the
      // primary monitor.
      if (long long shared = overlap(window, area); shared > best) {
        best = shared;
        monitor = &area;
      }
    }
    seen = best > 0;
  }
  Placement placed;
  placed.size = {std::max(minimum.width, std::min(remembered.size.width, monitor->width)),
                 std::max(minimum.height, std::min(remembered.size.height, monitor->height))};
  if (!remembered.position) return placed;
  const Point wanted = seen ? *remembered.position
                            : Point{monitor->x + (monitor->width - placed.size.width) / 2,
                                    monitor->y + (monitor->height - placed.size.height) / 2};
  placed.position = Point{inside(wanted.x, placed.size.width, monitor->x, monitor->width),
                          inside(wanted.y, placed.size.height, monitor->y, monitor->height)};
  return placed;
}

}  // namespace shell
