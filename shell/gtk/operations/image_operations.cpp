#include "shell/gtk/operations/image_operations.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/bridge_messages.h"
#include "shell/operations/operation_args.h"
#include "shell/operations/path_text.h"
#include "shell/standard_directories.h"

namespace shell::gtk {
namespace {

using nlohmann::json;

constexpr std::string_view kFormats[] = {"png", "jpeg", "gif", "ico", "svg"};
constexpr std::size_t kWriteChunk = 64 * 1024;
// Files are read whole before decoding; no image within the size bound needs more.
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;
constexpr const char* kAppFolders[] = {"app_data", "app_config", "app_cache", "app_state"};

std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Why a decoding stops at its first sight of the image's format and size, if it does.
struct Decoding {
  std::string refusal;
};

void check_size_before_decoding(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& decoding = *static_cast<Decoding*>(data);
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  g_autofree char* name = format ? gdk_pixbuf_format_get_name(format) : nullptr;
  bool known = false;
  for (std::string_view allowed : kFormats) known = known || (name && allowed == name);
  if (!known) {
    decoding.refusal = "not a PNG, JPEG, GIF, ICO or SVG image";
  } else if (width > kMaxImageSide || height > kMaxImageSide) {
    decoding.refusal = "the image claims " + size_text(width, height) + " pixels, more than " +
                       size_text(kMaxImageSide, kMaxImageSide);
  }
  // A size of nothing makes the decoder give up before it allocates the pixels.
  if (!decoding.refusal.empty()) gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The pixbuf as RGBA, the way its file says it is to be shown.
GObjectPtr<GdkPixbuf> as_rgba(GdkPixbuf* decoded) {
  GObjectPtr<GdkPixbuf> oriented(gdk_pixbuf_apply_embedded_orientation(decoded));
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_add_alpha(oriented.get(), FALSE, 0, 0, 0));
}

Result<GObjectPtr<GdkPixbuf>> decode(const std::vector<std::uint8_t>& bytes, std::string_view operation) {
  const std::string prefix = std::string(operation) + ": ";
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  Decoding decoding;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(check_size_before_decoding), &decoding);
  GError* error = nullptr;
  for (std::size_t at = 0; at < bytes.size() && !error && decoding.refusal.empty(); at += kWriteChunk) {
    gdk_pixbuf_loader_write(loader.get(), bytes.data() + at, std::min(kWriteChunk, bytes.size() - at), &error);
  }
  // Closed in every case: a loader left open complains when it goes.
  gdk_pixbuf_loader_close(loader.get(), error ? nullptr : &error);
  if (!decoding.refusal.empty()) {
    g_clear_error(&error);
    return Error{prefix + decoding.refusal};
  }
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (error || !decoded) {
    const std::string why = error ? error->message : "no image in the bytes";
    g_clear_error(&error);
    return Error{prefix + "cannot read the image: " + why};
  }
  return as_rgba(decoded);
}

Result<std::int64_t> add_image(ResourceTable& resources, const Caller& caller, GObjectPtr<GdkPixbuf> pixbuf) {
  return resources.add(caller, std::make_unique<Image>(std::move(pixbuf)));
}

CommandResult answer(Result<std::int64_t> id) {
  if (!id) return id.error();
  return json(*id);
}

CommandResult image_from_pixels(ResourceTable& resources, const json& args, const Caller& caller) {
  constexpr std::string_view kName = "image.new";
  auto width = integer_argument(args, kName, "width");
  if (!width) return width.error();
  auto height = integer_argument(args, kName, "height");
  if (!height) return height.error();
  for (auto [side, name] : {std::pair{*width, "width"}, std::pair{*height, "height"}}) {
    if (side < 1 || side > kMaxImageSide) {
      return argument_error(kName, name, "expected 1 to " + std::to_string(kMaxImageSide) + " pixels");
    }
  }
  auto rgba = byte_array_argument(args, kName, "rgba");
  if (!rgba) return rgba.error();
  if (rgba->size() != static_cast<std::size_t>(*width * *height * 4)) {
    return argument_error(kName, "rgba", "expected width x height x 4 bytes");
  }
  GObjectPtr<GdkPixbuf> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(*width), static_cast<int>(*height)));
  if (!pixbuf) return Error{"image.new: out of memory"};
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const std::size_t row_bytes = static_cast<std::size_t>(*width) * 4;
  for (int y = 0; y < *height; ++y) std::copy_n(rgba->data() + y * row_bytes, row_bytes, pixels + y * stride);
  return answer(add_image(resources, caller, std::move(pixbuf)));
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
    if (!wanted.starts_with(root + "/")) continue;
    // Inside by name; a link in the folder must not lead out of it.
    char real_root[PATH_MAX], real_path[PATH_MAX];
    if (!realpath(root.c_str(), real_root) || !realpath(wanted.c_str(), real_path)) {
      return Error{"image.from_path: no such file"};
    }
    if (!std::string_view(real_path).starts_with(std::string(real_root) + "/")) return outside;
    return std::string(real_path);
  }
  return outside;
}

Result<std::vector<std::uint8_t>> read_file(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Error{"image.from_path: not a file"};
  if (info.st_size > kMaxFileBytes) return Error{"image.from_path: the file is too large for an image"};
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
    return Error{"image.from_path: cannot read the file"};
  }
  std::vector<std::uint8_t> bytes(contents, contents + length);
  g_free(contents);
  return bytes;
}

// The pixels as a JSON array's text would take, to refuse an answer the bridge would not carry.
std::size_t json_array_length(const guchar* bytes, std::size_t count) {
  std::size_t length = 2 + (count ? count - 1 : 0);
  for (std::size_t i = 0; i < count; ++i) length += bytes[i] >= 100 ? 3 : bytes[i] >= 10 ? 2 : 1;
  return length;
}

CommandResult pixels_of(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  std::size_t length = 0;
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

void add_image_operations(OperationTable& table, ResourceTable& resources, const AppConfig& config) {
  table.add("image.new", [&resources](const json& args, const Caller& caller) {
    return image_from_pixels(resources, args, caller);
  });
  table.add("image.from_bytes", [&resources](const json& args, const Caller& caller) -> CommandResult {
    auto bytes = byte_array_argument(args, "image.from_bytes", "bytes");
    if (!bytes) return bytes.error();
    auto pixbuf = decode(*bytes, "image.from_bytes");
    if (!pixbuf) return pixbuf.error();
    return answer(add_image(resources, caller, std::move(*pixbuf)));
  });
  table.add("image.from_path",
            [&resources, identifier = config.identifier](const json& args, const Caller& caller) -> CommandResult {
              auto path = string_argument(args, "image.from_path", "path");
              if (!path) return path.error();
              auto inside = inside_app_folders(*path, identifier);
              if (!inside) return inside.error();
              auto bytes = read_file(*inside);
              if (!bytes) return bytes.error();
              auto pixbuf = decode(*bytes, "image.from_path");
              if (!pixbuf) return pixbuf.error();
              return answer(add_image(resources, caller, std::move(*pixbuf)));
            });
  add_on_image(table, resources, "image.size", [](GdkPixbuf* pixbuf) -> CommandResult {
    return json{{"width", gdk_pixbuf_get_width(pixbuf)}, {"height", gdk_pixbuf_get_height(pixbuf)}};
  });
  add_on_image(table, resources, "image.rgba", pixels_of);
}

}  // namespace shell::gtk
