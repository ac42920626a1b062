/*
 * Maps short names to directories by searching two tables, first the base directories and then the
 * user's media and document folders. Names starting with "app_" reuse the base lookup and add the
 * program's identifier. The paths are only composed as text; nothing here creates them.
 */
#include "shell/standard_directories.h"

#include <glib.h>

#include <array>
#include <utility>

namespace shell {
namespace {

// The XDG base directories, as GLib reads them from the environment.
const std::array<std::pair<std::string_view, const char* (*)()>, 7> kBaseDirectories{{
    {"home", g_get_home_dir},
    {"data", g_get_user_data_dir},
    {"config", g_get_user_config_dir},
    {"cache", g_get_user_cache_dir},
    {"state", g_get_user_state_dir},
    {"runtime", g_get_user_runtime_dir},
    {"temp", g_get_tmp_dir},
}};

// The XDG user directories, as GLib reads them from user-dirs.dirs.
const std::array<std::pair<std::string_view, GUserDirectory>, 8> kUserDirectories{{
    {"desktop", G_USER_DIRECTORY_DESKTOP},
    {"document", G_USER_DIRECTORY_DOCUMENTS},
    {"download", G_USER_DIRECTORY_DOWNLOAD},
    {"music", G_USER_DIRECTORY_MUSIC},
    {"picture", G_USER_DIRECTORY_PICTURES},
    {"public", G_USER_DIRECTORY_PUBLIC_SHARE},
    {"template", G_USER_DIRECTORY_TEMPLATES},
    {"video", G_USER_DIRECTORY_VIDEOS},
}};

// An empty optional means that neither table has the name. The paths are copied, since GLib owns
// the strings it returns.
std::optional<Result<std::string>> user_directory(std::string_view name) {
  for (const auto& [known, lookup] : kBaseDirectories) {
    if (name == known) return Result<std::string>(std::string(lookup()));
  }
  for (const auto& [known, directory] : kUserDirectories) {
    if (name != known) continue;
    // GLib gives null for a user directory that is not configured, which becomes an error, unlike
    // an unknown name.
    if (const char* path = g_get_user_special_dir(directory)) return Result<std::string>(std::string(path));
    return Result<std::string>(Error{"the " + std::string(name) + " directory is not set on this system"});
  }
  return std::nullopt;
}

}  // namespace

std::optional<Result<std::string>> standard_directory(std::string_view name, std::string_view identifier) {
  if (!name.starts_with("app_")) return user_directory(name);
  const std::string_view base = name.substr(4);
  // Only these four have a per-program form, so "app_home" is unknown although "home" exists.
  if (base != "data" && base != "config" && base != "cache" && base != "state") return std::nullopt;
  auto directory = user_directory(base);
  // The outer optional is sure to be filled, as all four names are in kBaseDirectories. With
  // identifier "demo", "app_data" gives the data directory followed by "/demo".
  if (*directory) **directory += "/" + std::string(identifier);
  return directory;
}

}  // namespace shell
