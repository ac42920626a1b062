#pragma once
// Files the program brings beside its executable: in the build and in copies
// of the program, in folders beside it; in the installed package, in the
// package's private folder.

#include <initializer_list>
#include <optional>
#include <string>

namespace shell::gtk {

// The package's private folder, relative to the program's own folder.
extern const char* const kInstalledPrivateFolder;

// The path of the regular file `name` in the first of `folders` (relative to
// the running program's own folder) that has it, with no "." or ".." left in it.
std::optional<std::string> find_bundled_file(std::initializer_list<const char*> folders, const char* name);

}  // namespace shell::gtk
