#pragma once
// Whether a screen reader runs, as the desktop's accessibility bus reports it.

namespace shell::gtk {

// Starts following the report, once for the process; nothing where no session
// bus or accessibility bus runs.
void watch_screen_reader();
// Whether a screen reader runs: false until the report is known.
bool screen_reader_running();

}  // namespace shell::gtk
