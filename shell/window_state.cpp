/*
 * Turns a window's placement, maximized flag, zoom and sound into key file text and back. Reading
 * opens the folder, then the file within it, and passes a size-limited read to a strict parser;
 * writing makes the folder first and then replaces the file. Errors from the folder and file
 * helpers are handed on as failures, whereas unusable content gives an empty result.
 */
#include "shell/window_state.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>

#include "shell/own_files.h"

namespace shell {
namespace {

constexpr const char* kGroup = "Window";
// X11 coordinates are 16-bit; nothing real lies beyond them.
constexpr int kLargestCoordinate = 32767;
// Far more than the file ever holds; a bigger one is not ours.
constexpr std::size_t kLargestFile = 4096;

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// GLib returns 0 for a missing or malformed number, and 0 is a valid x or y, so the error has to
// be checked as well as the range.
std::optional<int> integer(GKeyFile* file, const char* key, int lowest, int highest) {
  g_autoptr(GError) error = nullptr;
  const int value = g_key_file_get_integer(file, kGroup, key, &error);
  if (error || value < lowest || value > highest) return std::nullopt;
  return value;
}

// A missing or malformed key also reads as false; only the error tells it from a stored false.
std::optional<bool> boolean(GKeyFile* file, const char* key) {
  g_autoptr(GError) error = nullptr;
  const bool value = g_key_file_get_boolean(file, kGroup, key, &error);
  if (error) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WindowState> parse_window_state(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;  // not text
  KeyFile file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    return std::nullopt;
  }
  auto width = integer(file.get(), "width", 1, kLargestCoordinate);
  auto height = integer(file.get(), "height", 1, kLargestCoordinate);
  auto maximized = boolean(file.get(), "maximized");
  auto zoom = integer(file.get(), "zoom", 0, kLargestCoordinate);
  auto muted = boolean(file.get(), "muted");
  // The state is taken whole or not at all, so one bad key discards the others. A zoom of 105
  // passes the range check above but is refused here because it is not a step.
  if (!width || !height || !maximized || !zoom || !is_zoom_level(*zoom) || !muted) return std::nullopt;
  WindowState state{{{*width, *height}, std::nullopt}, *maximized, *zoom, *muted};
  // A position is kept only where the windowing system reported one.
  const bool has_x = g_key_file_has_key(file.get(), kGroup, "x", nullptr);
  const bool has_y = g_key_file_has_key(file.get(), kGroup, "y", nullptr);
  // Either key makes both required: a file with x but no y is rejected rather than given half a
  // position.
  if (has_x || has_y) {
    auto x = integer(file.get(), "x", -kLargestCoordinate, kLargestCoordinate);
    auto y = integer(file.get(), "y", -kLargestCoordinate, kLargestCoordinate);
    if (!x || !y) return std::nullopt;
    state.normal.position = Point{*x, *y};
  }
  return state;
}

// The key names must match those parse_window_state looks up. Without a position, x and y are left
// out together, which the parser reads as no position.
std::string format_window_state(const WindowState& state) {
  KeyFile file(g_key_file_new());
  g_key_file_set_integer(file.get(), kGroup, "width", state.normal.size.width);
  g_key_file_set_integer(file.get(), kGroup, "height", state.normal.size.height);
  if (state.normal.position) {
    g_key_file_set_integer(file.get(), kGroup, "x", state.normal.position->x);
    g_key_file_set_integer(file.get(), kGroup, "y", state.normal.position->y);
  }
  g_key_file_set_boolean(file.get(), kGroup, "maximized", state.maximized);
  g_key_file_set_integer(file.get(), kGroup, "zoom", state.zoom_percent);
  g_key_file_set_boolean(file.get(), kGroup, "muted", state.muted);
  g_autofree char* text = g_key_file_to_data(file.get(), nullptr, nullptr);
  // The returned std::string copies the text before g_autofree releases it.
  return text;
}

Result<std::optional<WindowState>> read_window_state(const std::string& path) {
  g_autofree char* folder_path = g_path_get_dirname(path.c_str());
  g_autofree char* name = g_path_get_basename(path.c_str());
  auto folder = open_own_folder(folder_path);
  // Two layers to tell apart: an error is passed on, while a success holding no folder means there
  // is no state to read.
  if (!folder) return folder.error();
  if (!*folder) return std::optional<WindowState>();
  auto file = open_own_file(*folder, name, path);
  if (!file) return file.error();
  struct stat info {};
  std::string text;
  // Type and size are taken from the open descriptor, so they describe the same file that is read
  // below, even if the path is replaced meanwhile.
  if (*file && fstat(file->get(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) <= kLargestFile) {
    // One byte over the limit, so a file that grew after the size check shows itself: a read of
    // 4097 bytes is discarded instead of being parsed cut off at 4096.
    std::array<char, kLargestFile + 1> buffer;
    const ssize_t length = read(file->get(), buffer.data(), buffer.size());
    if (length > 0 && static_cast<std::size_t>(length) <= kLargestFile) text.assign(buffer.data(), length);
  }
  // Every rejected case above leaves the text empty, as does an empty file, and all of them end
  // here.
  if (text.empty()) return std::optional<WindowState>();
  return parse_window_state(text);
}

Status write_window_state(const std::string& path, const WindowState& state) {
  g_autofree char* folder_path = g_path_get_dirname(path.c_str());
  g_autofree char* name = g_path_get_basename(path.c_str());
  // Where the user's windows were is theirs alone.
  auto folder = make_private_folder(folder_path);
  if (!folder) return folder.error();
  return replace_own_file(*folder, name, path, format_window_state(state));
}

}  // namespace shell
