#pragma once

#include <optional>
#include <vector>

#include "shell/window.h"

namespace shell {

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where a window goes and how big it is.
struct Placement {
  Size size;
  std::optional<Point> position;  // none where the windowing system places windows itself
};

// Fits a remembered window to the monitors connected now, given by their work
// areas (the screen less panels and docks), `primary` among them. The window
// goes to the monitor it overlaps most, or centred onto the primary one when
// it overlaps none (its monitor was unplugged); it is made no larger than that
// monitor's work area and moved wholly inside it. `minimum` wins over a work
// area smaller than it. With no position, only the size is fitted, to the
// primary monitor.
Placement place_window(const Placement& remembered, const std::vector<Rect>& work_areas, std::size_t primary,
                       Size minimum);

}  // namespace shell
