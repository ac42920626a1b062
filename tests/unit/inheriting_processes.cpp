/*
 * Runs work beside a crowd of long-lived child processes, to expose work that waits on a
 * descriptor one of them inherited. The work has a thread of its own while the calling thread
 * starts sleepers; it then gets 20 s more, the sleepers are killed and reaped, and only then is
 * the result chosen.
 */
#include "inheriting_processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

namespace inheriting_processes {
namespace {

using namespace std::chrono_literals;

// Returns -1 on failure. With no file actions given, the child keeps each descriptor not marked
// close-on-exec.
pid_t start_sleeper() {
  const char* const argv[] = {"/bin/sleep", "600", nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0 ? pid : -1;
}

}  // namespace

testing::AssertionResult work_ends_beside_them(const std::function<void()>& work) {
  std::vector<pid_t> sleepers;
  bool started = true;
  auto done = std::async(std::launch::async, work);
  // Ends at the first failed start, when the work is done, or at 200 sleepers.
  while (started && done.wait_for(0s) != std::future_status::ready && sleepers.size() < 200) {
    const pid_t sleeper = start_sleeper();
    started = sleeper > 0;
    if (started) sleepers.push_back(sleeper);
  }
  const bool ended = done.wait_for(20s) == std::future_status::ready;
  // Before `done` goes, which waits for the work: stuck work ends with them.
  for (pid_t pid : sleepers) kill(pid, SIGKILL);
  // Reaps them, so that no zombies are left to later tests.
  for (pid_t pid : sleepers) waitpid(pid, nullptr, 0);
  if (!started) return testing::AssertionFailure() << "cannot start /bin/sleep";
  if (!ended) {
    return testing::AssertionFailure() << "the work waited for one of " << sleepers.size()
                                       << " processes started beside it";
  }
  return testing::AssertionSuccess();
}

}  // namespace inheriting_processes
