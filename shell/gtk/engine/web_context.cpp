#include "shell/gtk/engine/web_context.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "shell/gtk/bridge/extension_loader.h"
#include "shell/gtk/engine/asset_scheme.h"
#include "shell/own_files.h"

namespace shell::gtk {
namespace {

// A run of a small web application writes some 200 KiB to these folders
// (cookies, local storage, HSTS and the HTTP cache); on a disk with less room
// than a few times that, the engine's databases fail their writes ("database
// or disk is full").
constexpr unsigned long long kLeastFreeBytes = 1024 * 1024;

void cancel_download(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

// Why `folder` cannot take the engine's writes, if it cannot. Such a run keeps
// its website data in memory: the pages work, and what is stored stays as it
// is for a later run on a disk with room.
std::optional<std::string> unwritable(const char* folder) {
  struct statvfs space {};
  if (statvfs(folder, &space) != 0) return std::string("cannot use ") + folder + ": " + g_strerror(errno);
  if (static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < kLeastFreeBytes) {
    return std::string("too little free space for ") + folder;
  }
  g_autofree char* probe = g_build_filename(folder, ".write-test-XXXXXX", nullptr);
  const int fd = g_mkstemp_full(probe, O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return std::string("cannot write to ") + folder + ": " + g_strerror(errno);
  // No fsync: it would cost the start a disk flush; the free space covers the rest.
  const bool written = write(fd, "x", 1) == 1;
  const int saved_errno = errno;
  close(fd);
  g_unlink(probe);
  if (!written) return std::string("cannot write to ") + folder + ": " + g_strerror(saved_errno);
  return std::nullopt;
}

// Why the website data cannot be kept in `folder`, if it cannot. Website
// data holds the player's session cookies: no other account may look inside,
// whatever the umask, nor in a folder an earlier version left open; and a
// link in the folder's place is not the program's to follow.
std::optional<std::string> unusable(const char* folder) {
  auto opened = make_private_folder(folder);
  if (!opened) return opened.error().message;
  return unwritable(folder);
}

// Mesa keeps the shaders it compiles in the user's cache folder; on a full
// disk its writes there end the web process at every load. Web processes take
// the program's environment, so this is set before the first one starts.
void keep_shaders_off_a_full_disk() {
  if (unwritable(g_get_user_cache_dir())) g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
}

GObjectPtr<WebKitWebsiteDataManager> make_data_manager(const AppConfig& config) {
  g_autofree char* data_dir = g_build_filename(g_get_user_data_dir(), config.identifier.c_str(), nullptr);
  g_autofree char* cache_dir = g_build_filename(g_get_user_cache_dir(), config.identifier.c_str(), nullptr);
  for (const char* folder : {data_dir, cache_dir}) {
    if (auto reason = unusable(folder)) {
      g_printerr("%s: %s; website data is kept in memory for this run\n", g_get_prgname(), reason->c_str());
      return GObjectPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new_ephemeral());
    }
  }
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
  // Awaited first: the check's thread starts a process with the environment,
  // which is not to change beside it.
  auto sandbox_failure = sandbox_check.wait();
  // Before the engine opens its GL display in this process.
  keep_shaders_off_a_full_disk();
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  // Decided before the first web process starts. The sandbox gets the engine's
  // defaults only: the pages need no file of the user's.
  if (sandbox_failure) {
    g_printerr("%s: %s; web content runs without a sandbox\n", g_get_prgname(), sandbox_failure->c_str());
  } else {
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  }
  if (!config.page_bridge_global.empty()) {
    if (auto failure = load_page_extension(context.get(), config.page_bridge_global)) {
      g_printerr("%s: %s; pages get no bridge\n", g_get_prgname(), failure->message.c_str());
    }
  }
  register_asset_scheme(context.get(), config);
  g_signal_connect(context.get(), "download-started", G_CALLBACK(cancel_download), nullptr);
  return context;
}

}  // namespace shell::gtk
