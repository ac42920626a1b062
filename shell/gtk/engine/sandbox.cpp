#include "shell/gtk/engine/sandbox.h"

#include <fcntl.h>
#include <glib.h>
#include <spawn.h>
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
// every sandboxed web process gets. posix_spawn reports a failed start without
// a pipe: the pipe GLib's spawning uses for that is inherited by any process the
// engine starts meanwhile from another thread, and reading it then waits until
// that process ends. The complaint goes to a memory file for the same reason.
std::optional<std::string> try_bubblewrap() {
  const char* const argv[] = {
      kBubblewrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev",
      "true",      nullptr};
  const int complaint = memfd_create("bubblewrap-complaint", MFD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (complaint < 0) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, complaint, STDERR_FILENO);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  pid_t pid = 0;
  const int spawn_error = posix_spawn(&pid, kBubblewrap, &actions, nullptr,
                                      const_cast<char* const*>(argv),  // it only reads them
                                      environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) {
    if (complaint >= 0) close(complaint);
    return std::string("cannot run ") + kBubblewrap + ": " + g_strerror(spawn_error);
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  std::optional<std::string> failure;
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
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

SandboxCheck::SandboxCheck(std::optional<std::string> failure)
    : failure_(std::async(std::launch::deferred, [failure] { return failure; }).share()) {}

std::optional<std::string> SandboxCheck::wait() { return failure_.get(); }

}  // namespace shell::gtk
