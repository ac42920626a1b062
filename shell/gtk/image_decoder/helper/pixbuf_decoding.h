#pragma once
// Encoded bytes to pixels, through the one decoder of the format the bytes
// begin as, refusing a claimed size past the bound before its pixels exist.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "shell/result.h"

namespace shell::gtk::image_decoder {

// The decoder of one format, loaded with what it reads of the system (its
// module, and for SVG fontconfig's setup) before it sees the bytes.
class PixbufDecoding {
 public:
  explicit PixbufDecoding(GdkPixbufLoader* loader);
  ~PixbufDecoding();
  PixbufDecoding(const PixbufDecoding&) = delete;
  PixbufDecoding& operator=(const PixbufDecoding&) = delete;

  // The image in `bytes`, oriented as its file says to show it, or why it was refused. Once.
  Result<GdkPixbuf*> decode(std::span<const std::uint8_t> bytes);

 private:
  GdkPixbufLoader* loader_;
  std::string refusal_;  // why the claimed size is refused
};

// The decoder of the format `head`, the bytes' beginning, is in, or why there is none.
Result<std::unique_ptr<PixbufDecoding>> pixbuf_decoding_for(std::span<const std::uint8_t> head);

}  // namespace shell::gtk::image_decoder
