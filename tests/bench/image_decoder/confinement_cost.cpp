// What the helper's confinement costs a decode: each image decoded in a fresh
// process as the helper decodes it, its decoder loaded first, with and without
// confinement (confinement.h) installed before the decoding. Prints medians in
// milliseconds: `confinement_cost IMAGE...`.

#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "shell/gtk/image_decoder/helper/confinement.h"
#include "shell/gtk/image_decoder/helper/pixbuf_decoding.h"

namespace {

namespace decoder = shell::gtk::image_decoder;
constexpr int kRuns = 20;

struct Times {
  double confining = 0, decoding = 0;  // ms
};

// In a child: loads the decoder, confines it when asked, decodes; the times, or nothing when it failed.
bool time_once(std::span<const std::uint8_t> bytes, bool confined, Times& times) {
  int report[2];
  if (pipe(report) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    auto decoding = decoder::pixbuf_decoding_for(bytes);
    if (!decoding) _exit(1);
    Times measured;
    const gint64 start = g_get_monotonic_time();
    if (confined && decoder::confine()) _exit(1);
    const gint64 confining_done = g_get_monotonic_time();
    auto image = (*decoding)->decode(bytes);
    measured.decoding = double(g_get_monotonic_time() - confining_done) / 1000;
    measured.confining = double(confining_done - start) / 1000;
    if (!image) _exit(1);
    _exit(write(report[1], &measured, sizeof measured) == sizeof measured ? 0 : 1);
  }
  close(report[1]);
  const bool reported = child > 0 && read(report[0], &times, sizeof times) == sizeof times;
  close(report[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return reported;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(argv[i], &contents, &length, nullptr)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::vector<std::uint8_t> bytes(contents, contents + length);
    g_free(contents);
    std::vector<double> bare, confined, confining;
    for (int run = 0; run < kRuns; ++run) {
      Times times;
      if (!time_once(bytes, false, times)) return std::fprintf(stderr, "%s: not decoded\n", argv[i]), 1;
      bare.push_back(times.decoding);
      if (!time_once(bytes, true, times)) return std::fprintf(stderr, "%s: not decoded confined\n", argv[i]), 1;
      confined.push_back(times.decoding);
      confining.push_back(times.confining);
    }
    g_autofree char* name = g_path_get_basename(argv[i]);
    std::printf("  %s: decoded in %.2f ms, confined %.2f ms, after %.2f ms of confining (medians of %d)\n", name,
                median(bare), median(confined), median(confining), kRuns);
  }
  return 0;
}
