#include "shell/gtk/sandbox.h"

#include <glib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace shell::gtk {
namespace {

// The first line of a program's complaint, without trailing spaces.
std::string first_line(const char* text) {
  std::string line(text ? text : "");
  line.erase(std::min(line.find('\n'), line.size()));
  while (!line.empty() && g_ascii_isspace(line.back())) line.pop_back();
  return line;
}

// The text a program wrote to a file from its start, at most a line's worth.
std::string written_to(int fd) {
  char text[512] = {};
  const ssize_t length = pread(fd, text, sizeof text - 1, 0);
  return first_line(length > 0 ? text : "");
}

// Bubblewrap around a command that does nothing, in the namespaces and mounts
// every sandboxed web process gets. Its complaint goes to a memory file, not a
// pipe: a helper the engine starts meanwhile from another thread may inherit a
// pipe's ends and keep the pipe open long after bubblewrap has ended.
std::optional<std::string> try_bubblewrap() {
  const char* const argv[] = {
      kBubblewrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev",
      "true",      nullptr};
  const int complaint = memfd_create("bubblewrap-complaint", MFD_CLOEXEC);
  const auto flags = GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                 (complaint < 0 ? G_SPAWN_STDERR_TO_DEV_NULL : 0));
  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes_and_fds(nullptr, argv, nullptr, flags, nullptr, nullptr, -1, -1, complaint, nullptr,
                                        nullptr, 0, &pid, nullptr, nullptr, nullptr, &error)) {
    std::string failure = std::string("cannot run ") + kBubblewrap + ": " + error->message;
    g_error_free(error);
    if (complaint >= 0) close(complaint);
    return failure;
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  g_spawn_close_pid(pid);
  std::optional<std::string> failure;
  if (!g_spawn_check_wait_status(wait_status, nullptr)) {
    failure = std::string(kBubblewrap) + " fails here";
    if (std::string detail = complaint < 0 ? "" : written_to(complaint); !detail.empty()) {
      *failure += " (" + detail + ")";
    }
  }
  if (complaint >= 0) close(complaint);
  return failure;
}

}  // namespace

// Deferred too: where no thread can be started, the run happens when awaited.
SandboxCheck::SandboxCheck()
    : failure_(std::async(std::launch::async | std::launch::deferred, try_bubblewrap).share()) {}

std::optional<std::string> SandboxCheck::wait() { return failure_.get(); }

}  // namespace shell::gtk
