#include "shell/gtk/bridge/extension_loader.h"

#include <glib.h>

#include <optional>
#include <string>

#include "shell/gtk/bundled_files.h"

namespace shell::gtk {
namespace {

constexpr const char* kLibrary = "libshell-page-extension.so";

// Folders the engine's sandbox shows its web processes anyway.
bool seen_by_sandbox(const std::string& folder) { return g_str_has_prefix(folder.c_str(), "/usr/"); }

// The folder holding the extension: "web-extensions" beside the program, as the
// build and copies of the program have it, or the installed package's private folder.
std::optional<std::string> extension_folder() {
  const auto library = find_bundled_file({"web-extensions", kInstalledPrivateFolder}, kLibrary);
  if (!library) return std::nullopt;
  g_autofree char* folder = g_path_get_dirname(library->c_str());
  return std::string(folder);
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
