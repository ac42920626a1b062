#include "shell/gtk/sandbox.h"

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

}  // namespace

SandboxCheck::SandboxCheck() {
  // The namespaces and mounts every sandboxed web process gets, around a command that does nothing.
  const char* const argv[] = {kBubblewrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/",
                              "--proc", "/proc", "--dev", "/dev", "true", nullptr};
  GError* error = nullptr;
  const auto flags = GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE);
  process_.reset(g_subprocess_newv(argv, flags, &error));
  if (error) {
    start_failure_ = std::string("cannot run ") + kBubblewrap + ": " + error->message;
    g_error_free(error);
  }
}

std::optional<std::string> SandboxCheck::wait() {
  if (!process_) return start_failure_;
  g_autofree char* complaint = nullptr;
  GError* error = nullptr;
  if (!g_subprocess_communicate_utf8(process_.get(), nullptr, nullptr, nullptr, &complaint, &error)) {
    std::string failure = std::string("lost the trial run of ") + kBubblewrap + ": " + error->message;
    g_error_free(error);
    return failure;
  }
  if (g_subprocess_get_successful(process_.get())) return std::nullopt;
  std::string failure = std::string(kBubblewrap) + " fails here";
  if (std::string detail = first_line(complaint); !detail.empty()) failure += " (" + detail + ")";
  return failure;
}

}  // namespace shell::gtk
