// Fitting a remembered window to the monitors connected now, and the zoom steps.
#include "shell/window_placement.h"

#include <gtest/gtest.h>

#include "shell/zoom_levels.h"

namespace {

using shell::Placement;
using shell::Point;
using shell::Rect;

constexpr shell::Size kMinimum{800, 630};
// A laptop with a panel on top, and a bigger monitor to its right, primary.
const std::vector<Rect> kTwoMonitors{{0, 30, 1366, 738}, {1366, 0, 2560, 1440}};
// An index into kTwoMonitors, so the primary is the 2560x1440 monitor that starts at x=1366.
constexpr std::size_t kPrimary = 1;

// A window that overlaps a monitor is cut down to it if too large, then shifted just enough to lie
// inside: at x=500 a width of 1000 ends at 1500, past 1366, so x becomes 366. One that touches no
// monitor is centred on the primary: x = 1366 + (2560 - 1280) / 2 = 2006, y = (1440 - 800) / 2 =
// 320.
TEST(WindowPlacement, FitsTheWindowToAMonitorConnectedNow) {
  const struct {
    const char* what;
    Placement remembered;
    Placement expected;
  } cases[] = {
      {"fits where it was", {{1000, 700}, Point{100, 40}}, {{1000, 700}, Point{100, 40}}},
      {"on the second monitor", {{1280, 800}, Point{2000, 300}}, {{1280, 800}, Point{2000, 300}}},
      {"mostly on the laptop", {{1000, 700}, Point{500, 50}}, {{1000, 700}, Point{366, 50}}},
      {"under the panel", {{1000, 700}, Point{10, 0}}, {{1000, 700}, Point{10, 30}}},
      {"its monitor unplugged", {{1280, 800}, Point{5000, 300}}, {{1280, 800}, Point{2006, 320}}},
      {"far above every monitor", {{1280, 800}, Point{100, -30000}}, {{1280, 800}, Point{2006, 320}}},
      {"larger than its monitor", {{3000, 2000}, Point{-1500, 40}}, {{1366, 738}, Point{0, 30}}},
      {"larger than every monitor", {{9000, 9000}, Point{5000, 5000}}, {{2560, 1440}, Point{1366, 0}}},
      {"below the minimum", {{300, 200}, Point{100, 100}}, {{800, 630}, Point{100, 100}}},
      {"no position: size fitted to the primary", {{3000, 2000}, std::nullopt}, {{2560, 1440}, std::nullopt}},
  };
  for (const auto& c : cases) {
    const Placement placed = shell::place_window(c.remembered, kTwoMonitors, kPrimary, kMinimum);
    EXPECT_EQ(placed.size.width, c.expected.size.width) << c.what;
    EXPECT_EQ(placed.size.height, c.expected.size.height) << c.what;
    // A mismatch must stop the test here, because the checks below dereference both positions.
    ASSERT_EQ(placed.position.has_value(), c.expected.position.has_value()) << c.what;
    if (placed.position) {
      EXPECT_EQ(placed.position->x, c.expected.position->x) << c.what;
      EXPECT_EQ(placed.position->y, c.expected.position->y) << c.what;
    }
  }
}

// 800x630 does not fit in 640x480, so the window starts at the monitor's origin and runs over its
// right and bottom edges.
TEST(WindowPlacement, TheMinimumWinsOverATinyScreen) {
  const Placement placed = shell::place_window({{1280, 800}, Point{0, 0}}, {{0, 0, 640, 480}}, 0, kMinimum);
  EXPECT_EQ(placed.size.width, 800);
  EXPECT_EQ(placed.size.height, 630);
  EXPECT_EQ(placed.position->x, 0);
  EXPECT_EQ(placed.position->y, 0);
}

// A value between two steps goes to the neighbour on the side asked for: 120 gives 125 or 110. At
// either end the value stays put, as 10 does when zooming out.
TEST(ZoomLevels, StepsLikeABrowser) {
  const struct {
    int from, in, out;
  } cases[] = {
      {100, 110, 90}, {110, 125, 100}, {125, 150, 110}, {30, 50, 30},    {300, 300, 200},
      {67, 80, 50},   {120, 125, 110}, {10, 30, 10},    {400, 400, 300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::zoom_in(c.from), c.in) << c.from;
    EXPECT_EQ(shell::zoom_out(c.from), c.out) << c.from;
  }
  EXPECT_TRUE(shell::is_zoom_level(67));
  EXPECT_FALSE(shell::is_zoom_level(120));
}

}  // namespace
