#include "shell/gtk/bridge/extension_loader.h"

#include <glib.h>

#include <optional>
#include <string>

namespace shell::gtk {
namespace {

// The folders holding the extension, relative to the program's own folder:
// beside it, as the build and copies of the program have it, and the private
// folder the installed package has, set by the build (SHELL_INSTALLED_EXTENSION_FOLDER).
constexpr const char* kFolders[] = {"web-extensions", SHELL_INSTALLED_EXTENSION_FOLDER};
constexpr const char* kLibrary = "libshell-page-extension.so";

// Folders the engine's sandbox shows its web processes anyway.
bool seen_by_sandbox(const std::string& folder) { return g_str_has_prefix(folder.c_str(), "/usr/"); }

std::optional<std::string> extension_folder() {
  g_autoptr(GError) error = nullptr;
  g_autofree char* program = g_file_read_link("/proc/self/exe", &error);
  if (!program) return std::nullopt;
  g_autofree char* program_folder = g_path_get_dirname(program);
  for (const char* relative : kFolders) {
    g_autofree char* folder = g_build_filename(program_folder, relative, nullptr);
    g_autofree char* library = g_build_filename(folder, kLibrary, nullptr);
    if (!g_file_test(library, G_FILE_TEST_IS_REGULAR)) continue;
    g_autofree char* canonical = g_canonicalize_filename(folder, nullptr);
    return std::string(canonical);
  }
  return std::nullopt;
}

}  // namespace

Status load_page_extension(WebKitWebContext* context, const std::string& global_name) {
  const auto folder = extension_folder();
  if (!folder) return Error{std::string("cannot find ") + kLibrary + " beside the program"};
  webkit_web_context_set_web_extensions_directory(context, folder->c_str());
  if (!seen_by_sandbox(*folder)) webkit_web_context_add_path_to_sandbox(context, folder->c_str(), TRUE);
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(global_name.c_str()));
  return std::nullopt;
}

}  // namespace shell::gtk
