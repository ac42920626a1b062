/*
 * Spawns a child with three pipes, feeds its input from a second thread and polls its output and
 * errors on the calling thread until both close or the deadline passes. The child is then reaped
 * and its wait status kept in Finished, which the two methods read.
 */
#include "child_process.h"

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace child_process {

// A child killed at the deadline never counts as exited, whatever its wait status says.
bool Finished::exited_with(int status) const {
  return !killed_at_deadline && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == status;
}

std::string Finished::ending() const {
  if (killed_at_deadline) return "killed at the deadline";
  if (WIFSIGNALED(wait_status)) return "signal " + std::to_string(WTERMSIG(wait_status));
  return "exit " + std::to_string(WEXITSTATUS(wait_status));
}

Finished run(const std::vector<std::string>& command, const std::string& input, std::chrono::milliseconds deadline) {
  // A child that stops reading must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // These pointers borrow the strings of command; the null entry ends the list.
  std::vector<const char*> argv;
  for (const auto& argument : command) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  GPid pid = 0;
  int in = -1, out = -1, err = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv.data()), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &pid, &in, &out, &err, &error)) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot run " + command.front() + ": " + why);
  }
  // Writing on its own thread keeps the two sides from blocking each other: a child with a full
  // output pipe stops reading its input until the loop below drains it.
  std::thread writer([in, &input] {
    for (std::size_t at = 0; at < input.size();) {
      const ssize_t written = write(in, input.data() + at, input.size() - at);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      at += written;
    }
    close(in);
  });
  Finished finished;
  const auto end = std::chrono::steady_clock::now() + deadline;
  pollfd fds[] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[] = {&finished.output, &finished.errors};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      finished.killed_at_deadline = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data also sets revents; the read then returns 0 and the pipe is closed.
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buffer[64 * 1024];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, got);
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores a negative descriptor, and the clean-up at the end skips it, so nothing is
        // closed twice.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the reaping to this call, which starts again when a signal
  // interrupts it.
  while (waitpid(pid, &finished.wait_status, 0) < 0 && errno == EINTR) {
  }
  g_spawn_close_pid(pid);
  writer.join();
  for (const auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  return finished;
}

}  // namespace child_process
