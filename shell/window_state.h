#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"
#include "shell/window_placement.h"
#include "shell/zoom_levels.h"

namespace shell {

// How the user left a window, to open it that way again.
struct WindowState {
  // The last size (and position, where the windowing system reports one) the
  // window had while neither maximized nor full screen.
  Placement normal;
  bool maximized = false;
  int zoom_percent = kActualSize;  // one of the zoom steps
  bool muted = false;
};

// The state file's text, a small key file. Anything but a whole, well-formed
// state within sensible bounds gives nothing, so that the caller starts afresh.
std::optional<WindowState> parse_window_state(std::string_view text);
std::string format_window_state(const WindowState& state);

// Reads the state file at `path`; nothing when it is missing, not a regular
// file, too big to be one of ours, unreadable or unparsable. Fails when the
// file or its folder is a symbolic link: the program's own folder and file
// are not to be reached through links, and such a file is neither read nor
// to be written. Links further up the path are the user's and are followed.
Result<std::optional<WindowState>> read_window_state(const std::string& path);

// Replaces the state file at `path` whole (a temporary file renamed over it),
// creating its folder readable by the user alone. Fails, writing nothing,
// when the folder or the file is a symbolic link.
Status write_window_state(const std::string& path, const WindowState& state);

}  // namespace shell
