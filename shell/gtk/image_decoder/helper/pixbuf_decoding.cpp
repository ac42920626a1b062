#include "shell/gtk/image_decoder/helper/pixbuf_decoding.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

#include "shell/gtk/image_decoder/helper/decoder_protocol.h"
#include "shell/gtk/image_decoder/helper/image_format.h"

namespace shell::gtk::image_decoder {
namespace {

constexpr std::size_t kWriteChunk = 64 * 1024;

// The names gdk_pixbuf_get_formats() gives these formats' loaders.
const char* loader_type(ImageFormat format) {
  switch (format) {
    case ImageFormat::kPng: return "png";
    case ImageFormat::kJpeg: return "jpeg";
    case ImageFormat::kGif: return "gif";
    case ImageFormat::kIco: return "ico";
    case ImageFormat::kSvg: return "svg";
  }
  return nullptr;
}

std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void refuse_oversize(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  if (width <= kMaxSide && height <= kMaxSide) return;
  *static_cast<std::string*>(data) =
      "the image claims " + size_text(width, height) + " pixels, more than " + size_text(kMaxSide, kMaxSide);
  // A size of nothing makes the decoder give up before it allocates the pixels.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

Error cannot_read(const char* why) { return Error{std::string("cannot read the image: ") + why}; }

}  // namespace

PixbufDecoding::PixbufDecoding(GdkPixbufLoader* loader) : loader_(loader) {
  g_signal_connect(loader_, "size-prepared", G_CALLBACK(refuse_oversize), &refusal_);
}

PixbufDecoding::~PixbufDecoding() { g_object_unref(loader_); }

Result<GdkPixbuf*> PixbufDecoding::decode(std::span<const std::uint8_t> bytes) {
  g_autoptr(GError) error = nullptr;
  for (std::size_t at = 0; at < bytes.size() && !error && refusal_.empty(); at += kWriteChunk) {
    gdk_pixbuf_loader_write(loader_, bytes.data() + at, std::min(kWriteChunk, bytes.size() - at), &error);
  }
  // Closed in every case: a loader left open complains when it goes.
  gdk_pixbuf_loader_close(loader_, error ? nullptr : &error);
  if (!refusal_.empty()) return Error{refusal_};
  if (error) return cannot_read(error->message);
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader_);
  if (!decoded) return cannot_read("no image in the bytes");
  return gdk_pixbuf_apply_embedded_orientation(decoded);
}

Result<std::unique_ptr<PixbufDecoding>> pixbuf_decoding_for(std::span<const std::uint8_t> head) {
  const auto format = image_format(head);
  if (!format) return Error{"not a PNG, JPEG, GIF, ICO or SVG image"};
  // The text of SVG images: fontconfig's setup and caches, read now. The fonts
  // themselves are read as a text needs them.
  if (*format == ImageFormat::kSvg && !FcInit()) return cannot_read("no fonts");
  g_autoptr(GError) error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(loader_type(*format), &error);
  if (!loader) return cannot_read(error->message);
  return std::make_unique<PixbufDecoding>(loader);
}

}  // namespace shell::gtk::image_decoder
