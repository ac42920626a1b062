#pragma once
// Images encoded by the tests themselves, so that the decoder's answers can be
// checked against pixels the test chose, and large or hostile files need not
// be kept in the repository.

#include <cstdint>
#include <string>
#include <vector>

namespace encoded_images {

using Bytes = std::string;

struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// A PNG of 8-bit RGBA rows.
Bytes png(int width, int height, const std::vector<Rgba>& pixels);
// A PNG whose header claims width x height with one bit per pixel, all black;
// with `with_pixels` false it holds one empty row of compressed data only.
Bytes black_png(int width, int height, bool with_pixels = true);
// A GIF in colours of `palette` (at most 4), index `transparent` showing nothing.
Bytes gif(int width, int height, const std::vector<Rgba>& palette, int transparent,
          const std::vector<std::uint8_t>& indices);
// An icon of one 32-bit image with alpha.
Bytes ico(int width, int height, const std::vector<Rgba>& pixels);
// A JPEG (quality 100) of the pixels, whose EXIF says to show it turned by
// `orientation` (1 to 8) when that is not 1.
Bytes jpeg(int width, int height, const std::vector<Rgba>& pixels, int orientation = 1);
// The pixels in another format gdk-pixbuf writes ("tiff", "bmp").
Bytes saved_as(const char* type, int width, int height, const std::vector<Rgba>& pixels);
// `bytes`, compressed as gzip does.
Bytes gzip(const Bytes& bytes);
Bytes base64(const Bytes& bytes);

}  // namespace encoded_images
