/*
 * Holds image_format to the leading bytes of the formats it takes and to near misses that it must
 * turn down. Each row of one table goes through format_of, and the answer is compared with the
 * row's format, where std::nullopt stands for bytes that are not taken. The rows share no state,
 * and a failing one is named without stopping the rest.
 */
#include "shell/gtk/image_decoder/helper/image_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using shell::gtk::image_decoder::image_format;
using shell::gtk::image_decoder::ImageFormat;

// Passes the pointer with the size, so NUL bytes inside the string count as data.
std::optional<ImageFormat> format_of(const std::string& bytes) {
  return image_format({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

struct Case {
  const char* what;
  std::string bytes;
  std::optional<ImageFormat> format;
};

TEST(ImageFormat, IsToldByTheFirstBytes) {
  using namespace std::string_literals;
  // The s suffix keeps a literal whole past its NUL bytes; without it the string ends at the first
  // one, and the ICO rows would be empty. The ICO rows differ in their last two bytes, a count
  // with the low byte first: \x2c\1 is 44 + 256 = 300, and a count of zero is refused.
  const Case cases[] = {
      {"PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, ImageFormat::kPng},
      {"PNG signature cut short", "\x89PNG\r\n\x1a", std::nullopt},
      {"JPEG (JFIF)", "\xff\xd8\xff\xe0\0\x10JFIF"s, ImageFormat::kJpeg},
      {"JPEG (Exif)", "\xff\xd8\xff\xe1", ImageFormat::kJpeg},
      {"JPEG start cut short", "\xff\xd8", std::nullopt},
      {"GIF87a", "GIF87a\1\0\1\0", ImageFormat::kGif},
      {"GIF89a", "GIF89a\1\0\1\0", ImageFormat::kGif},
      {"GIF of an unknown version", "GIF90a", std::nullopt},
      {"ICO of one image", "\0\0\1\0\1\0"s, ImageFormat::kIco},
      {"ICO of 300 images", "\0\0\1\0\x2c\1"s, ImageFormat::kIco},
      {"ICO of no image", "\0\0\1\0\0\0"s, std::nullopt},
      {"cursor", "\0\0\2\0\1\0"s, std::nullopt},
      {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ImageFormat::kSvg},
      {"SVG with an XML declaration", "<?xml version=\"1.0\"?><svg/>", ImageFormat::kSvg},
      {"SVG with a comment first", "<!-- drawn by hand --><svg/>", ImageFormat::kSvg},
      {"SVG with a doctype", "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"", ImageFormat::kSvg},
      {"SVG after white space", " \t\r\n<svg/>", ImageFormat::kSvg},
      {"SVG after a byte-order mark and white space", "\xef\xbb\xbf\n<svg/>", ImageFormat::kSvg},
      {"SVG after two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbf<svg/>", std::nullopt},
      {"SVG after a form feed", "\f<svg/>", std::nullopt},
      {"SVG in capitals", "<SVG/>", std::nullopt},
      {"HTML", "<!DOCTYPE html><html>", std::nullopt},
      {"gzip-compressed SVG", "\x1f\x8b\x08\0\0\0\0\0", std::nullopt},
      {"BMP", "BM\x36\0\0\0", std::nullopt},
      {"TIFF (little-endian)", "II*\0"s, std::nullopt},
      {"TIFF (big-endian)", "MM\0*"s, std::nullopt},
      {"TGA", "\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0"s, std::nullopt},
      {"XPM", "/* XPM */\nstatic char *image[] = {", std::nullopt},
      {"ANI", "RIFF\0\0\0\0ACON"s, std::nullopt},
      {"ICNS", "icns\0\0\0\x08", std::nullopt},
      {"WebP", "RIFF\0\0\0\0WEBPVP8 "s, std::nullopt},
      {"text", "hello", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(format_of(c.bytes), c.format) << c.what;
}

}  // namespace
