#pragma once
// Encoded bytes to pixels, through the one decoder of the format the bytes
// begin as, refusing a claimed size past the bound before its pixels exist.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <span>

#include "shell/result.h"

namespace shell::gtk::image_decoder {

// The image in `bytes`, oriented as its file says to show it, or why it was refused.
Result<GdkPixbuf*> decode_image(std::span<const std::uint8_t> bytes);

}  // namespace shell::gtk::image_decoder
