// The sandbox's trial run must end whatever other threads start meanwhile. The
// engine starts its helper processes with every open descriptor inherited; one
// started while the trial run starts must not keep the trial waiting for it.
#include "shell/gtk/sandbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A long-lived process that keeps every descriptor this process has open and
// does not close on exec, as the engine's helpers do.
pid_t start_sleeper() {
  const char* const argv[] = {"/bin/sleep", "600", nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0 ? pid : -1;
}

void end_all(std::vector<pid_t>& pids) {
  for (pid_t pid : pids) kill(pid, SIGKILL);
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  pids.clear();
}

TEST(SandboxCheck, EndsWhileOtherThreadsStartLongLivedProcesses) {
  for (int round = 0; round < 20; ++round) {
    std::vector<pid_t> sleepers;
    bool started = true;
    shell::gtk::SandboxCheck check;
    auto answer = std::async(std::launch::async, [&check] { return check.wait(); });
    while (started && answer.wait_for(0s) != std::future_status::ready && sleepers.size() < 200) {
      const pid_t sleeper = start_sleeper();
      started = sleeper > 0;
      if (started) sleepers.push_back(sleeper);
    }
    const bool answered = answer.wait_for(20s) == std::future_status::ready;
    end_all(sleepers);  // before the answer goes: a stuck run ends with them
    ASSERT_TRUE(started) << "cannot start /bin/sleep";
    ASSERT_TRUE(answered) << "the trial run waited for a process started beside it (round " << round << ")";
  }
}

}  // namespace
