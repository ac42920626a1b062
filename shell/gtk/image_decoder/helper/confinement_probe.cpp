/*
 * Takes a request line off the front of an image's bytes and tries the forbidden action it names
 * from inside the process. take_probe parses the line and leaves the rest of the bytes in place;
 * let_through runs the probe and turns success into a complaint. The answer tells of the
 * confinement only once confine() has been applied.
 */
#include "shell/gtk/image_decoder/helper/confinement_probe.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "shell/gtk/image_decoder/helper/decoder_protocol.h"

namespace shell::gtk::image_decoder {
namespace {

constexpr std::size_t kSharedMemoryBytes = 512 * 1024 * 1024;

// A descriptor made, or -1 and errno; closed again at once.
bool made(int fd) {
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Whether the probe succeeded; nothing for a probe of no such name.
std::optional<bool> tried(const Probe& probe) {
  if (probe.name == "fork") {
    const pid_t child = fork();
    // _exit skips the exit handlers and stream buffers copied from the parent.
    if (child == 0) _exit(0);
    if (child < 0) return false;
    waitpid(child, nullptr, 0);
    return true;
  }
  if (probe.name == "unshare") return unshare(CLONE_NEWUSER) == 0;
  if (probe.name == "socket") return made(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (probe.name == "memfd") return made(memfd_create("probe", MFD_CLOEXEC));
  // The filter can admit read-only opens, so here the path decides: one beneath /usr may well
  // succeed.
  if (probe.name == "open") return made(open(probe.argument.c_str(), O_RDONLY | O_CLOEXEC));
  if (probe.name == "shared_memory") {
    // MAP_SHARED is what the filter refuses; the pages are never touched.
    void* memory = mmap(nullptr, kSharedMemoryBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    munmap(memory, kSharedMemoryBytes);
    return true;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Probe> take_probe(std::vector<std::uint8_t>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::size_t end = text.find('\n');
  if (!text.starts_with(kProbeRequest) || end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(kProbeRequest.size(), end - kProbeRequest.size());
  const std::size_t space = std::min(line.find(' '), line.size());
  // "open /a b" gives "open" and "/a b"; for "fork" the inner min keeps substr from starting past
  // the end, which would throw.
  Probe probe{std::string(line.substr(0, space)), std::string(line.substr(std::min(space + 1, line.size())))};
  // Only now, as the views above point into `bytes`.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end + 1));
  return probe;
}

std::optional<std::string> let_through(const Probe& probe) {
  const auto succeeded = tried(probe);
  // Tests for an answer at all, not for a false one.
  if (!succeeded) return "no probe is named " + probe.name;
  if (*succeeded) return "the confinement let " + probe.name + " through";
  return std::nullopt;
}

}  // namespace shell::gtk::image_decoder
