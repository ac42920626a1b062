#pragma once
// The image formats the decoder takes, told apart by their first bytes before
// any decoder sees them, so that no other format's decoder ever runs.

#include <cstdint>
#include <optional>
#include <span>

namespace shell::gtk::image_decoder {

enum class ImageFormat { kPng, kJpeg, kGif, kIco, kSvg };

// The format of an image whose bytes begin with `head`, or nothing when they
// begin as none of the formats taken. Compressed SVG is not taken.
std::optional<ImageFormat> image_format(std::span<const std::uint8_t> head);

}  // namespace shell::gtk::image_decoder
