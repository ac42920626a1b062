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
// running, while it lives. Starts following the report.
class ScreenReaderStarts {
 public:
  explicit ScreenReaderStarts(std::function<void()> started);
  ~ScreenReaderStarts();
  ScreenReaderStarts(const ScreenReaderStarts&) = delete;
  ScreenReaderStarts& operator=(const ScreenReaderStarts&) = delete;

  void started() const { started_(); }

 private:
  std::function<void()> started_;
};

}  // namespace shell::gtk
