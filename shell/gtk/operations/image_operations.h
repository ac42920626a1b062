#pragma once
// "image.*": images pages make from pixels or files, held as resources.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/bridge/operation_table.h"
#include "shell/bridge/resource_table.h"
#include "shell/config.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"
#include "shell/gtk/image_decoder/helper_processes.h"
#include "shell/gtk/operations/image_budget.h"

namespace shell::gtk {

// No side of an image may be longer, however it was made.
inline constexpr int kMaxImageSide = image_decoder::kMaxSide;

// An image as 8-bit RGBA.
class Image final : public Resource {
 public:
  explicit Image(GObjectPtr<GdkPixbuf> pixbuf) : pixbuf_(std::move(pixbuf)) {}
  GdkPixbuf* pixbuf() const { return pixbuf_.get(); }

 private:
  GObjectPtr<GdkPixbuf> pixbuf_;
};

// Images from encoded bytes are decoded by `decoder`, out of the process;
// `budget` bounds the bytes of pixels a page's images hold.
void add_image_operations(OperationTable& table, ResourceTable& resources, ImageDecoder& decoder,
                          const AppConfig& config, std::shared_ptr<ImageBudget> budget);

}  // namespace shell::gtk
