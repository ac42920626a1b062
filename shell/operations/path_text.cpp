/*
 * Works on paths purely as strings, with "/" as the only separator. Normalizing splits a path into
 * segments and rebuilds it, and joining relies on that to tidy its result. The functions that take
 * a path apart first drop trailing slashes, so "/a/b/" is treated as "/a/b".
 */
#include "shell/operations/path_text.h"

namespace shell {
namespace {

// Stops at one character, so "///" shrinks to "/" and the root is never lost.
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  const bool trailing_slash = path.back() == '/';
  std::vector<std::string_view> segments;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (segment.empty() || segment == ".") continue;
    // A ".." removes a real segment but not an earlier "..": "../../a" keeps both. With nothing to
    // remove, an absolute path drops it, so "/../a" gives "/a".
    if (segment == ".." && !segments.empty() && segments.back() != "..") {
      segments.pop_back();
    } else if (segment != ".." || !absolute) {
      segments.push_back(segment);
    }
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) result += '/';
    result += segments[i];
  }
  // Everything cancelled out, as in "a/..".
  if (result.empty()) return ".";
  if (trailing_slash && result != "/") result += '/';
  return result;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize_path(joined);
}

std::string path_dirname(std::string_view path) {
  path = without_trailing_slashes(path);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // The slash is kept in the cut so that "/a" yields "/" and not an empty string.
  const std::string_view directory = without_trailing_slashes(path.substr(0, slash + 1));
  return directory == "/" || directory.empty() ? "/" : std::string(directory);
}

std::string path_basename(std::string_view path, std::string_view suffix) {
  path = without_trailing_slashes(path);
  if (path == "/") return "";
  // Without a slash, rfind gives npos, and adding 1 wraps to 0, which takes the whole path.
  std::string_view base = path.substr(path.rfind('/') + 1);
  if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) base.remove_suffix(suffix.size());
  return std::string(base);
}

std::string path_extname(std::string_view path) {
  const std::string base = path_basename(path);
  const std::size_t dot = base.rfind('.');
  // ".." needs its own test: its last dot is at index 1 and would otherwise give ".".
  if (dot == std::string::npos || dot == 0 || base == "..") return "";
  return base.substr(dot);
}

bool is_absolute_path(std::string_view path) { return path.starts_with('/'); }

}  // namespace shell
