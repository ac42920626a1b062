/*
 * Tells an image's format by matching its first bytes against each format's fixed beginnings in
 * turn. When none matches the answer is nothing, and pixbuf_decoding_for refuses the bytes before
 * it makes a loader.
 */
#include "shell/gtk/image_decoder/helper/image_format.h"

#include <string_view>

namespace shell::gtk::image_decoder {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n"sv;
constexpr std::string_view kJpegStart = "\xff\xd8\xff"sv;
constexpr std::string_view kGifSignatures[] = {"GIF87a"sv, "GIF89a"sv};
// An icon file's header: reserved 0, type 1 (icon, not cursor), then the count of images.
constexpr std::string_view kIcoStart = "\0\0\1\0"sv;
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf"sv;
constexpr std::string_view kSvgStarts[] = {"<?xml"sv, "<!--"sv, "<!DOCTYPE svg"sv, "<svg"sv};

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One byte order mark is skipped, and only ahead of the white space. An XML declaration or a
// comment is enough to pass, whatever element follows it.
bool starts_svg(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
  for (std::string_view start : kSvgStarts) {
    if (text.starts_with(start)) return true;
  }
  return false;
}

// The size is checked first, so that reading bytes 4 and 5 stays in bounds. They hold the image
// count: 1, stored as 01 00, passes, and 0 does not.
bool starts_ico(std::string_view text) {
  return text.size() >= 6 && text.starts_with(kIcoStart) && (text[4] != '\0' || text[5] != '\0');
}

}  // namespace

std::optional<ImageFormat> image_format(std::span<const std::uint8_t> head) {
  const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  if (text.starts_with(kPngSignature)) return ImageFormat::kPng;
  if (text.starts_with(kJpegStart)) return ImageFormat::kJpeg;
  for (std::string_view signature : kGifSignatures) {
    if (text.starts_with(signature)) return ImageFormat::kGif;
  }
  if (starts_ico(text)) return ImageFormat::kIco;
  if (starts_svg(text)) return ImageFormat::kSvg;
  return std::nullopt;
}

}  // namespace shell::gtk::image_decoder
