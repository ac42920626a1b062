#include "shell/gtk/sandbox.h"

#include <glib.h>

#include <algorithm>

namespace shell::gtk {
namespace {

// Where the engine was built to find it, as on every common distribution.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// The first line of a program's complaint, without trailing spaces.
std::string first_line(const char* text) {
  std::string line(text ? text : "");
  line.erase(std::min(line.find('\n'), line.size()));
  while (!line.empty() && g_ascii_isspace(line.back())) line.pop_back();
  return line;
}

// Bubblewrap around a command that does nothing, in the namespaces and mounts
// every sandboxed web process gets.
std::optional<std::string> try_bubblewrap() {
  const char* const argv[] = {kBubblewrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/",
                              "--proc", "/proc", "--dev", "/dev", "true", nullptr};
  g_autofree char* complaint = nullptr;
  int wait_status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                    nullptr, &complaint, &wait_status, &error)) {
    std::string failure = std::string("cannot run ") + kBubblewrap + ": " + error->message;
    g_error_free(error);
    return failure;
  }
  if (g_spawn_check_wait_status(wait_status, nullptr)) return std::nullopt;
  std::string failure = std::string(kBubblewrap) + " fails here";
  if (std::string detail = first_line(complaint); !detail.empty()) failure += " (" + detail + ")";
  return failure;
}

}  // namespace

// Deferred too: where no thread can be started, the run happens when awaited.
SandboxCheck::SandboxCheck() : failure_(std::async(std::launch::async | std::launch::deferred, try_bubblewrap)) {}

std::optional<std::string> SandboxCheck::wait() { return failure_.get(); }

}  // namespace shell::gtk
