#pragma once
// Whether a screen reader runs, as the desktop's accessibility bus reports it.

#include <functional>

namespace shell::gtk {

// Starts following the report, once for the process; nothing where no session
// bus or accessibility bus runs.
void watch_screen_reader();
// Whether a screen reader runs: false until the report is known.
bool screen_reader_running();
// Calls `started` each time the report turns from no screen reader to one
// running, for the process's life. Starts following the report.
void when_screen_reader_starts(std::function<void()> started);

}  // namespace shell::gtk
