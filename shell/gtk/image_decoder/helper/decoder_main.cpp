// The image decoder helper: encoded bytes on standard input, the image or why
// it was refused on standard output (decoder_protocol.h), within limits of
// memory and time it sets itself before it reads a byte, and confined
// (confinement.h) before its decoder sees one.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/gtk/image_decoder/helper/confinement.h"
#include "shell/gtk/image_decoder/helper/confinement_probe.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"
#include "shell/gtk/image_decoder/helper/pixbuf_decoding.h"

namespace shell::gtk::image_decoder {
namespace {

// What the decoders may allocate, counted as RLIMIT_DATA counts it (heap and
// private writable mappings, not the mapped libraries). The largest image
// allowed, a 4096x4096 SVG with text, needs 147 to 155 MiB (4096x4096 PNG and
// JPEG of 48 MiB: 113 MiB; tests/bench/image_decoder); the rest is room for
// systems with more fonts. A 14000x14000 PNG inside an SVG, 784 MB of pixels,
// is far past it.
constexpr rlim_t kMaxDataBytes = 192 * 1024 * 1024;
// All its address space, which counts what RLIMIT_DATA leaves out: the mapped
// libraries and fonts, thread stacks, and the address space the C library's
// allocator reserves for each thread. The SVG above takes 256 to 384 MiB, as
// many threads as its text starts; twice that leaves room for more fonts.
constexpr rlim_t kMaxAddressSpace = 768 * 1024 * 1024;
// Its descriptors: the three standard ones, the libraries' and fonts' while
// they are opened, and room.
constexpr rlim_t kMaxDescriptors = 32;
// Seconds of CPU time: SIGXCPU at the first, SIGKILL at the second. The
// program ends the helper after 2 s of wall clock anyway.
constexpr rlim_t kCpuSeconds = 2;
constexpr rlim_t kCpuSecondsHard = 3;
// And the decoding ends after as long on the clock, with SIGALRM, whoever runs
// the helper and however busy the machine is. Reading and writing are left out:
// they go at the pace of the process at the other end.
constexpr unsigned kDecodingSeconds = 2;

// The most a file given as standard output may take: the largest image. The
// program gives a file in memory, which nothing else would bound.
constexpr rlim_t kMaxAnswerBytes = kHeaderBytes + rlim_t{kMaxSide} * kMaxSide * 4;

// Lowers `resource`'s limits to `soft` and `hard`, never raising one set lower already.
bool lower_limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) return false;
  limit.rlim_max = std::min(limit.rlim_max, hard);
  limit.rlim_cur = std::min(limit.rlim_cur, std::min(soft, limit.rlim_max));
  return setrlimit(resource, &limit) == 0;
}

// No core file either: a helper killed by its limits would leave one as large as
// what it held. The signals that end it are taken as they come, whatever the
// process that started it ignored or blocked.
bool limit_self() {
  // It ends with the program that started it; in bubblewrap, with bubblewrap.
  // One that lost its program before this reads the end of its input, and ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  sigset_t ending;
  sigemptyset(&ending);
  for (int number : {SIGXCPU, SIGALRM}) {
    signal(number, SIG_DFL);
    sigaddset(&ending, number);
  }
  if (sigprocmask(SIG_UNBLOCK, &ending, nullptr) != 0) return false;
  return lower_limit(RLIMIT_DATA, kMaxDataBytes, kMaxDataBytes) &&
         lower_limit(RLIMIT_CPU, kCpuSeconds, kCpuSecondsHard) && lower_limit(RLIMIT_CORE, 0, 0) &&
         lower_limit(RLIMIT_FSIZE, kMaxAnswerBytes, kMaxAnswerBytes) &&
         lower_limit(RLIMIT_AS, kMaxAddressSpace, kMaxAddressSpace) &&
         lower_limit(RLIMIT_NOFILE, kMaxDescriptors, kMaxDescriptors);
}

bool write_all(const void* data, std::size_t size) { return std::fwrite(data, 1, size, stdout) == size; }

// Everything on standard input, refused when it holds more than kMaxEncodedBytes.
Result<std::vector<std::uint8_t>> read_input() {
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<std::uint8_t> bytes;
  for (;;) {
    const std::size_t at = bytes.size();
    if (at > kMaxEncodedBytes) {
      return Error{"the image is more than " + std::to_string(kMaxEncodedBytes / (1024 * 1024)) + " MiB"};
    }
    // Grown by doubling, as far as the most it may hold and no further.
    if (at + kChunk > bytes.capacity()) {
      bytes.reserve(std::min(std::max(at + kChunk, 2 * bytes.capacity()), kMaxEncodedBytes + kChunk));
    }
    bytes.resize(at + kChunk);
    const ssize_t got = read(STDIN_FILENO, bytes.data() + at, kChunk);
    bytes.resize(at + std::max<ssize_t>(got, 0));
    if (got == 0) return bytes;
    if (got < 0 && errno != EINTR) return Error{std::string("cannot read the image: ") + std::strerror(errno)};
  }
}

int refuse(const std::string& why) {
  g_autofree char* valid = g_utf8_make_valid(why.c_str(), -1);
  // Cut at a character's start, so that the cut text is UTF-8 too.
  const char* end = valid + std::min(std::strlen(valid), kMaxRefusalBytes);
  while (end > valid && (static_cast<unsigned char>(*end) & 0xc0) == 0x80) --end;
  write_all(valid, end - valid);
  return kRefusedStatus;
}

void put_le32(std::uint8_t* to, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The image as the protocol has it: the size, then tight RGBA rows, opaque where the image has no alpha.
bool write_image(GdkPixbuf* image) {
  const int width = gdk_pixbuf_get_width(image), height = gdk_pixbuf_get_height(image);
  const int channels = gdk_pixbuf_get_n_channels(image), stride = gdk_pixbuf_get_rowstride(image);
  const guchar* pixels = gdk_pixbuf_get_pixels(image);
  std::uint8_t header[kHeaderBytes];
  put_le32(header, width);
  put_le32(header + 4, height);
  if (!write_all(header, sizeof header)) return false;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4, 0xff);
  for (int y = 0; y < height; ++y) {
    const guchar* from = pixels + static_cast<std::size_t>(y) * stride;
    if (channels == 4) {
      if (!write_all(from, row.size())) return false;
      continue;
    }
    for (int x = 0; x < width; ++x) std::copy_n(from + x * channels, channels, row.data() + x * 4);
    if (!write_all(row.data(), row.size())) return false;
  }
  return std::fflush(stdout) == 0;
}

}  // namespace
}  // namespace shell::gtk::image_decoder

int main(int argc, char** argv) {
  using namespace shell::gtk::image_decoder;
  if (!limit_self()) {
    std::perror("cannot limit the image decoder");
    return 1;
  }
  auto bytes = read_input();
  if (!bytes) return refuse(bytes.error().message);
  const bool accepts_probes = argc == 2 && std::strcmp(argv[1], kAcceptProbes) == 0;
  const auto probe = accepts_probes ? take_probe(*bytes) : std::nullopt;
  auto decoding = pixbuf_decoding_for(*bytes);
  if (!decoding) return refuse(decoding.error().message);
  if (auto failure = confine()) {
    std::fprintf(stderr, "cannot confine the image decoder: %s\n", failure->message.c_str());
    return 1;
  }
  if (probe) {
    if (auto through = let_through(*probe)) return refuse(*through);
  }
  alarm(kDecodingSeconds);
  auto image = (*decoding)->decode(*bytes);
  alarm(0);
  // Its memory goes back before the pixels are written.
  std::vector<std::uint8_t>().swap(*bytes);
  if (!image) return refuse(image.error().message);
  g_autoptr(GdkPixbuf) decoded = *image;
  return write_image(decoded) ? 0 : 1;
}
