#pragma once

namespace shell {

// A browser's zoom steps, in percent: 30, 50, 67, 80, 90, 100, 110, 125, 150,
// 175, 200 and 300.
inline constexpr int kActualSize = 100;

bool is_zoom_level(int percent);
// The next step up or down from `percent`, which need not be a step itself;
// `percent` again at either end.
int zoom_in(int percent);
int zoom_out(int percent);

}  // namespace shell
