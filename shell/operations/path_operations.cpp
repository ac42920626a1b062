/*
 * Registers the operations that answer questions about paths. Each one reads its arguments,
 * returns the first argument error it meets, and otherwise wraps the result of a plain text
 * function as JSON. Resolving a directory also looks up a standard location and joins a checked
 * relative path to it.
 */
#include "shell/operations/path_operations.h"

#include "shell/operations/operation_args.h"
#include "shell/operations/path_text.h"
#include "shell/standard_directories.h"

namespace shell {
namespace {

using nlohmann::json;

// An operation of one string argument "path".
template <typename Function>
Operation on_path(std::string name, Function function) {
  // The name and function are captured by value, because the operation runs long after on_path has
  // returned.
  return [name, function](const json& args, const Caller&) -> CommandResult {
    auto path = string_argument(args, name, "path");
    if (!path) return path.error();
    return json(function(*path));
  };
}

// The directory, or a path under it: a relative path that stays inside.
CommandResult resolve_directory(const json& args, const std::string& identifier) {
  constexpr std::string_view kName = "path.resolve_directory";
  auto name = string_argument(args, kName, "directory");
  if (!name) return name.error();
  auto below = optional_string_argument(args, kName, "path");
  if (!below) return below.error();
  // Two layers of failure: an empty optional means the name is unknown, while an error inside it
  // means the name is known but has no directory here.
  auto directory = standard_directory(*name, identifier);
  if (!directory) return argument_error(kName, "directory", "unknown directory \"" + *name + "\"");
  if (!*directory) return directory->error();
  if (!*below) return json(**directory);
  // Normalizing first moves any ".." that climbs out to the front, so looking at the start is
  // enough: "a/../../b" becomes "../b" and is refused, while "a/../b" becomes "b" and passes. A
  // name such as "..notes" also passes, as only ".." itself or "../" counts.
  const std::string relative = normalize_path(**below);
  if (is_absolute_path(relative) || relative == ".." || relative.starts_with("../")) {
    return argument_error(kName, "path", "expected a relative path inside the directory");
  }
  return json(join_paths({**directory, relative}));
}

}  // namespace

void add_path_operations(OperationTable& table, const AppConfig& config) {
  // The identifier is copied, so the operation does not depend on `config` staying alive.
  table.add("path.resolve_directory", [identifier = config.identifier](const json& args, const Caller&) {
    return resolve_directory(args, identifier);
  });
  table.add("path.join", [](const json& args, const Caller&) -> CommandResult {
    auto paths = string_list_argument(args, "path.join", "paths");
    if (!paths) return paths.error();
    return json(join_paths(*paths));
  });
  table.add("path.normalize", on_path("path.normalize", normalize_path));
  table.add("path.dirname", on_path("path.dirname", path_dirname));
  table.add("path.extname", on_path("path.extname", path_extname));
  table.add("path.is_absolute", on_path("path.is_absolute", is_absolute_path));
  table.add("path.basename", [](const json& args, const Caller&) -> CommandResult {
    auto path = string_argument(args, "path.basename", "path");
    if (!path) return path.error();
    auto suffix = optional_string_argument(args, "path.basename", "ext");
    if (!suffix) return suffix.error();
    return json(path_basename(*path, suffix->value_or("")));
  });
}

}  // namespace shell
