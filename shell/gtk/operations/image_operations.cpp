/*
 * Registers the operations by which a page makes images, from raw pixels, encoded bytes or a file,
 * and reads back their size and pixels. The three makers end in `add_image`, which charges the
 * page's budget and then puts the image in the resource table; the page gets its id and names the
 * image by it afterwards. Raw pixels are copied and answered at once, while encoded data goes to
 * the decoder and is answered from its callback. A path is first resolved and matched against the
 * program's folders, and the opened file is checked before the decoder gets it.
 */
#include "shell/gtk/operations/image_operations.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/bridge_messages.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"
#include "shell/gtk/operations/image_budget.h"
#include "shell/operations/operation_args.h"
#include "shell/operations/path_text.h"
#include "shell/standard_directories.h"

namespace shell::gtk {
namespace {

using nlohmann::json;

// Tried in this order: the first folder whose name holds the path decides the answer, and later
// ones are not looked at.
constexpr const char* kAppFolders[] = {"app_data", "app_config", "app_cache", "app_state"};

std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// What makes a page's images, and what bounds them.
struct ImageMaking {
  ResourceTable& resources;
  ImageDecoder& decoder;
  std::shared_ptr<ImageBudget> budget;
};

// Takes `pixbuf` as the caller's image, within the page's budget.
CommandResult add_image(const ImageMaking& making, const Caller& caller, GObjectPtr<GdkPixbuf> pixbuf,
                        std::string_view operation) {
  if (auto refused = making.budget->charge(caller, pixbuf.get())) {
    return Error{std::string(operation) + ": " + refused->message};
  }
  // The charge comes first, so an image over the budget gets no id. If the table refuses the
  // image, its bytes are given back once the pixbuf is freed.
  auto id = making.resources.add(caller, std::make_unique<Image>(std::move(pixbuf)));
  if (!id) return id.error();
  return json(*id);
}

// What answers with the caller's new image, once decoded out of the process,
// made only if its document is still shown by then.
ImageDecoder::Done answer_decoded(const ImageMaking& making, const Caller& caller, std::string operation,
                                  Respond respond) {
  // The callback runs after the operation has returned, so it holds its own copies of the caller,
  // the name and the budget pointer. The table and decoder inside `making` remain references and
  // must still exist then.
  return
      [making, caller, operation = std::move(operation), respond = std::move(respond)](ImageDecoder::Decoded decoded) {
        if (!decoded) return respond(Error{operation + ": " + decoded.error().message});
        respond(add_image(making, caller, std::move(*decoded), operation));
      };
}

CommandResult image_from_pixels(const ImageMaking& making, const json& args, const Caller& caller) {
  constexpr std::string_view kName = "image.new";
  auto width = integer_argument(args, kName, "width");
  if (!width) return width.error();
  auto height = integer_argument(args, kName, "height");
  if (!height) return height.error();
  // This has to come before the size check below: a width and height of -1 multiply to 4, which an
  // array of 4 bytes would match.
  for (auto [side, name] : {std::pair{*width, "width"}, std::pair{*height, "height"}}) {
    if (side < 1 || side > kMaxImageSide) {
      return argument_error(kName, name, "expected 1 to " + std::to_string(kMaxImageSide) + " pixels");
    }
  }
  auto rgba = byte_array_argument(args, kName, "rgba");
  if (!rgba) return rgba.error();
  // A 2 by 3 image needs exactly 24 bytes; the copy below relies on this and checks no bounds
  // itself.
  if (rgba->size() != static_cast<std::size_t>(*width * *height * 4)) {
    return argument_error(kName, "rgba", "expected width x height x 4 bytes");
  }
  GObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(*width), static_cast<int>(*height)));
  if (!pixbuf) return Error{"image.new: out of memory"};
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const std::size_t row_bytes = static_cast<std::size_t>(*width) * 4;
  // Rows are copied one by one because the pixbuf may pad each to a longer stride, while the
  // page's bytes have no gaps between rows.
  for (int y = 0; y < *height; ++y) std::copy_n(rgba->data() + y * row_bytes, row_bytes, pixels + y * stride);
  return add_image(making, caller, std::move(pixbuf), kName);
}

// `path`, resolved, if it lies in one of the program's own folders. Anywhere
// else is refused alike, whether or not something is there.
Result<std::string> inside_app_folders(const std::string& path, const std::string& identifier) {
  const Error outside{"image.from_path: the path is not inside the program's own folders"};
  if (!is_absolute_path(path)) return outside;
  const std::string wanted = normalize_path(path);
  for (const char* folder : kAppFolders) {
    auto directory = standard_directory(folder, identifier);
    if (!directory || !*directory) continue;
    const std::string root = normalize_path(**directory);
    // The slash keeps out a sibling whose name merely starts alike: with the root `/data/app`,
    // `/data/app2/a.png` does not match. The folder itself does not match either.
    if (!wanted.starts_with(root + "/")) continue;
    // Inside by name; a link in the folder must not lead out of it.
    char real_root[PATH_MAX], real_path[PATH_MAX];
    if (!realpath(root.c_str(), real_root) || !realpath(wanted.c_str(), real_path)) {
      return Error{"image.from_path: no such file"};
    }
    // Both sides are resolved, since the folder may itself be reached through a link; comparing
    // with the unresolved root would then refuse its own files.
    if (!std::string_view(real_path).starts_with(std::string(real_root) + "/")) return outside;
    return std::string(real_path);
  }
  return outside;
}

// The file at `path`, open for the helper to read. Opened without waiting on
// whatever is not a regular file, which is then refused.
Result<FileDescriptor> open_image_file(const std::string& path) {
  // O_NONBLOCK lets the open of a named pipe return at once instead of waiting for a writer.
  // O_NOFOLLOW fails if the last part of the path is a link, which a resolved path does not end
  // in. The checks below ask the open descriptor, so they describe the very file that is handed
  // on.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  if (!file || fstat(file.get(), &info) != 0) return Error{"image.from_path: cannot read the file"};
  if (!S_ISREG(info.st_mode)) return Error{"image.from_path: not a file"};
  if (static_cast<std::size_t>(info.st_size) > image_decoder::kMaxEncodedBytes) {
    return Error{"image.from_path: the file is too large for an image"};
  }
  return file;
}

// The pixels as a JSON array's text would take, to refuse an answer the bridge would not carry.
std::size_t json_array_length(const guchar* bytes, std::size_t count) {
  // Two brackets, a comma between neighbours, and one to three digits a byte: 0, 10, 255, 255
  // gives 2 + 3 + 9 = 14, the length of `[0,10,255,255]`.
  std::size_t length = 2 + (count ? count - 1 : 0);
  for (std::size_t i = 0; i < count; ++i) length += bytes[i] >= 100 ? 3 : bytes[i] >= 10 ? 2 : 1;
  return length;
}

CommandResult pixels_of(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Takes the pixbuf to have four bytes a pixel, as `image.new` makes it; the row copies below
  // depend on that.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  std::size_t length = 0;
  // Measured before anything is built, so a refused image costs no copy. Each row is counted as an
  // array of its own, which comes to one character too many for every row after the first: two
  // rows of eight 255s count 66, where the real text takes 65.
  for (int y = 0; y < height; ++y) length += json_array_length(pixels + y * stride, row_bytes);
  if (length > kMaxAnswerBytes) {
    return Error{"image.rgba: the pixels of a " + size_text(width, height) +
                 " image are more than the bridge's 4 MiB answer limit"};
  }
  std::vector<std::uint8_t> rgba;
  rgba.reserve(row_bytes * height);
  for (int y = 0; y < height; ++y) rgba.insert(rgba.end(), pixels + y * stride, pixels + y * stride + row_bytes);
  return json(rgba);
}

using ImageOperation = CommandResult (*)(GdkPixbuf*);

// Wraps an operation that only needs the pixbuf: it reads `rid` and looks the image up for this
// caller, so `operation` runs only when one was found. The handler keeps a reference to
// `resources`, which must outlive the table.
void add_on_image(OperationTable& table, ResourceTable& resources, std::string name, ImageOperation operation) {
  table.add(name, [&resources, name, operation](const json& args, const Caller& caller) -> CommandResult {
    auto id = integer_argument(args, name, "rid");
    if (!id) return id.error();
    auto image = resources.find<Image>(caller, *id, "an image");
    if (!image) return image.error();
    return operation((*image)->pixbuf());
  });
}

}  // namespace

void add_image_operations(OperationTable& table, ResourceTable& resources, ImageDecoder& decoder,
                          const AppConfig& config, std::shared_ptr<ImageBudget> budget) {
  const ImageMaking making{resources, decoder, std::move(budget)};
  table.add("image.new",
            [making](const json& args, const Caller& caller) { return image_from_pixels(making, args, caller); });
  // Added with `add_later` because the answer comes from the decoder's callback. An early return
  // has to call `respond` itself, or the page would get no answer; otherwise `respond` moves into
  // that callback.
  table.add_later("image.from_bytes", [making](const json& args, const Caller& caller, Respond respond) {
    auto bytes = byte_array_argument(args, "image.from_bytes", "bytes");
    if (!bytes) return respond(bytes.error());
    making.decoder.decode(std::move(*bytes), answer_decoded(making, caller, "image.from_bytes", std::move(respond)));
  });
  // The identifier is copied into the handler, which therefore keeps no reference to `config`.
  table.add_later("image.from_path", [making, identifier = config.identifier](const json& args, const Caller& caller,
                                                                              Respond respond) {
    auto path = string_argument(args, "image.from_path", "path");
    if (!path) return respond(path.error());
    auto inside = inside_app_folders(*path, identifier);
    if (!inside) return respond(inside.error());
    auto file = open_image_file(*inside);
    if (!file) return respond(file.error());
    making.decoder.decode_file(std::move(*file), answer_decoded(making, caller, "image.from_path", std::move(respond)));
  });
  add_on_image(table, resources, "image.size", [](GdkPixbuf* pixbuf) -> CommandResult {
    return json{{"width", gdk_pixbuf_get_width(pixbuf)}, {"height", gdk_pixbuf_get_height(pixbuf)}};
  });
  add_on_image(table, resources, "image.rgba", pixels_of);
}

}  // namespace shell::gtk
