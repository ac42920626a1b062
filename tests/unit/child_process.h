#pragma once
// Runs a command with bytes on its standard input, collecting what it writes,
// and kills it when it outlives a deadline.

#include <chrono>
#include <string>
#include <vector>

namespace child_process {

struct Finished {
  std::string output;  // standard output
  std::string errors;  // standard error
  int wait_status = 0;
  bool killed_at_deadline = false;

  bool exited_with(int status) const;
  // How it ended, for failure messages: "exit 2", "signal 24", "killed at the deadline".
  std::string ending() const;
};

Finished run(const std::vector<std::string>& command, const std::string& input,
             std::chrono::milliseconds deadline = std::chrono::seconds(30));

}  // namespace child_process
