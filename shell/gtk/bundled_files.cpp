#include "shell/gtk/bundled_files.h"

#include <glib.h>

namespace shell::gtk {

// Set by the build from where the package installs the program and its private files.
const char* const kInstalledPrivateFolder = SHELL_INSTALLED_PRIVATE_FOLDER;

std::optional<std::string> find_bundled_file(std::initializer_list<const char*> folders, const char* name) {
  g_autoptr(GError) error = nullptr;
  g_autofree char* program = g_file_read_link("/proc/self/exe", &error);
  if (!program) return std::nullopt;
  g_autofree char* program_folder = g_path_get_dirname(program);
  for (const char* relative : folders) {
    g_autofree char* file = g_build_filename(program_folder, relative, name, nullptr);
    if (!g_file_test(file, G_FILE_TEST_IS_REGULAR)) continue;
    g_autofree char* canonical = g_canonicalize_filename(file, nullptr);
    return std::string(canonical);
  }
  return std::nullopt;
}

}  // namespace shell::gtk
