#pragma once
// How the program and its image decoder, a helper process, talk. Images from
// pages are decoded there, away from the program and bounded in memory and CPU
// time, so that a hostile image costs at most a dead helper.
//
// The program writes the encoded bytes to the helper's standard input and
// closes it. The helper then writes to standard output either
// - the image, and exits with 0: its width and height as two 32-bit
//   little-endian numbers, then width x height x 4 bytes of RGBA pixels, row
//   after row with no padding, oriented as the file says to show it; or
// - why it refused the bytes, as UTF-8 text of at most kMaxRefusalBytes, and
//   exits with kRefusedStatus.
// Anything else (a signal, another status, a short answer) means the image
// could not be decoded within the helper's limits.
//
// For the tests, and only when started with kAcceptProbes, bytes may begin with
// kProbeRequest, one of the probes (confinement_probe.h) and its argument, and
// a newline, before the image: the helper then tries that probe once confined,
// and answers as above when it fails, or refuses the image naming the probe
// when it succeeds. A probe undoes what it made at once. The program never
// passes kAcceptProbes, so a page's bytes cannot ask for a probe.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace shell::gtk::image_decoder {

// The helper's file name, beside the program or in its private folder.
inline constexpr const char* kHelperName = "shell-image-decoder";

inline constexpr int kRefusedStatus = 2;
inline constexpr std::size_t kMaxRefusalBytes = 1024;
inline constexpr std::size_t kHeaderBytes = 8;

// No side of a decoded image may be longer.
inline constexpr int kMaxSide = 4096;
// The most encoded bytes the helper reads: a file or a call is refused beyond.
inline constexpr std::size_t kMaxEncodedBytes = 64 * 1024 * 1024;

inline constexpr std::string_view kProbeRequest = "\x01probe ";
inline constexpr const char* kAcceptProbes = "--accept-probes";

}  // namespace shell::gtk::image_decoder
