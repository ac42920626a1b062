#pragma once

#include <future>
#include <optional>
#include <string>

namespace shell::gtk {

// Where the engine was built to find bubblewrap, as on every common distribution.
inline constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// A trial run of bubblewrap, the launcher the engine wraps its web processes in
// when the sandbox is on. Where bubblewrap cannot create its namespaces (user
// namespaces turned off, some containers) the engine does not run unsandboxed
// but ends the whole program, so the sandbox is turned on only after this run
// succeeds. The run starts at construction, on a thread of its own, and is
// awaited only when the answer is needed, so that it overlaps the rest of start-up.
class SandboxCheck {
 public:
  SandboxCheck();
  // A check whose answer is known: the tests' way to have bare helpers where bubblewrap works.
  explicit SandboxCheck(std::optional<std::string> failure);
  // Waits for the trial run the first time; why the sandbox cannot be used,
  // or nothing when it can.
  std::optional<std::string> wait();

 private:
  std::shared_future<std::optional<std::string>> failure_;
};

}  // namespace shell::gtk
