#pragma once
// Whether a screen reader runs, as the desktop's accessibility bus reports it.

#include <functional>

namespace shell::gtk {

// Starts following the report, once for the process; nothing where no session
// bus or accessibility bus runs.
void watch_screen_reader();
// Whether a screen reader runs: false until the report is known.
bool screen_reader_running();

// Calls `changed` each time the report turns, from no screen reader to one
// running or back, while it lives. Starts following the report.
class ScreenReaderWatch {
 public:
  explicit ScreenReaderWatch(std::function<void(bool running)> changed);
  ~ScreenReaderWatch();
  ScreenReaderWatch(const ScreenReaderWatch&) = delete;
  ScreenReaderWatch& operator=(const ScreenReaderWatch&) = delete;

  void changed(bool running) const { changed_(running); }

 private:
  std::function<void(bool running)> changed_;
};

}  // namespace shell::gtk
