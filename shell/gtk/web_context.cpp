#include "shell/gtk/web_context.h"

#include <glib/gstdio.h>

#include "shell/gtk/asset_scheme.h"

namespace shell::gtk {
namespace {

void cancel_download(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

// Website data holds the player's session cookies: no other account may look
// inside, whatever the umask, nor in a folder an earlier version left open.
void make_private_folder(const char* path) {
  g_autofree char* parent = g_path_get_dirname(path);
  g_mkdir_with_parents(parent, 0755);
  g_mkdir(path, 0700);
  g_chmod(path, 0700);
}

GObjectPtr<WebKitWebsiteDataManager> make_data_manager(const AppConfig& config) {
  g_autofree char* data_dir = g_build_filename(g_get_user_data_dir(), config.identifier.c_str(), nullptr);
  g_autofree char* cache_dir = g_build_filename(g_get_user_cache_dir(), config.identifier.c_str(), nullptr);
  make_private_folder(data_dir);
  make_private_folder(cache_dir);
  GObjectPtr<WebKitWebsiteDataManager> manager(
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr));
  // Without this the engine keeps cookies in memory only, and a player who
  // logged in would be logged out by the next start.
  g_autofree char* cookie_file = g_build_filename(data_dir, "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookie_file, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

}  // namespace

GObjectPtr<WebKitWebContext> make_web_context(const AppConfig& config, SandboxCheck& sandbox_check) {
  auto data_manager = make_data_manager(config);
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  // Decided before the first web process starts. The sandbox gets the engine's
  // defaults only: the pages need no file of the user's.
  if (auto failure = sandbox_check.wait()) {
    g_printerr("%s: %s; web content runs without a sandbox\n", g_get_prgname(), failure->c_str());
  } else {
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  }
  register_asset_scheme(context.get(), config);
  g_signal_connect(context.get(), "download-started", G_CALLBACK(cancel_download), nullptr);
  return context;
}

}  // namespace shell::gtk
