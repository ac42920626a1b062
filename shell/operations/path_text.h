#pragma once
// POSIX paths as text: nothing here touches the file system.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Drops "." and empty segments, resolves ".." against the segment before it
// (at the root it stays at the root), keeps a trailing "/"; "" becomes ".".
//   normalize_path("/a//b/../c/.") == "/a/c"    normalize_path("../a/") == "../a/"
std::string normalize_path(std::string_view path);
// The non-empty parts joined with "/", then normalized; "." when all are empty.
std::string join_paths(const std::vector<std::string>& parts);
// Everything before the last segment, without trailing slashes; "/" at the root,
// "." when there is no directory part.   path_dirname("/a/b/") == "/a"
std::string path_dirname(std::string_view path);
// The last segment, trailing slashes ignored, without `suffix` when it ends
// with it and is longer.   path_basename("/a/b.html", ".html") == "b"
std::string path_basename(std::string_view path, std::string_view suffix = {});
// The last segment's extension from its last ".", dot included: "" when the
// segment has no dot but a leading one ("a.tar.gz" -> ".gz", ".profile" -> "").
std::string path_extname(std::string_view path);
bool is_absolute_path(std::string_view path);

}  // namespace shell
