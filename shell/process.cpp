#include "shell/process.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace shell {
namespace {

Error cannot_start(const std::string& program, int error) {
  return Error{"cannot start " + program + ": " + g_strerror(error)};
}

// In the forked copy of this process, which only has this thread: only calls
// that are safe after fork(), as another thread may have held a lock.
[[noreturn]] void start_in_middle_process(const char* path, char* const* argv, int report) {
  const pid_t child = fork();
  if (child == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);  // nothing else of ours reaches the program
    execv(path, argv);
  }
  if (child > 0) _exit(0);
  const int error = errno;  // of execv, or of fork
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

}  // namespace

Status start_program(const std::string& program, const std::vector<std::string>& arguments) {
  gchar* found = g_find_program_in_path(program.c_str());
  if (!found) return cannot_start(program, ENOENT);
  const std::string path(found);
  g_free(found);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The program reports a failed start through this pipe, which no process keeps
  // across exec: a process that another thread (the engine's) starts meanwhile
  // inherits it only until it runs its own program. GLib's spawning leaves its
  // pipe open across exec, and reading it then waited as long as such a process lived.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return cannot_start(program, errno);
  // A short-lived middle process starts the program and ends at once, so the
  // program ends up a child of init (or of the nearest subreaper): nothing is left
  // for us to wait for, and no waitpid(-1) or SIGCHLD handler is needed that
  // could take the web engine's children.
  const pid_t middle = fork();
  if (middle == 0) start_in_middle_process(path.c_str(), argv.data(), report[1]);
  const int fork_error = errno;
  close(report[1]);
  if (middle < 0) {
    close(report[0]);
    return cannot_start(program, fork_error);
  }
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  int exec_error = 0;
  ssize_t length;
  while ((length = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (length == sizeof exec_error) return cannot_start(program, exec_error);
  return std::nullopt;
}

}  // namespace shell
