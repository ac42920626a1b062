/*
 * Builds small image files in memory from pixels a test has chosen. PNG, GIF and ICO are written
 * out byte by byte with the big- and little-endian helpers, and PNG rows go through zlib, which
 * also serves gzip(). JPEG and the other formats are encoded by gdk-pixbuf, with an EXIF block
 * spliced into the JPEG when it is to be turned. Pixels are read row by row from the top left, so
 * a caller must give width times height of them.
 */
#include "encoded_images.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <zlib.h>

#include <stdexcept>

namespace encoded_images {
namespace {

// Highest byte first: 0x01020304 becomes 01 02 03 04.
void put_be32(Bytes& to, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<char>(value >> shift));
}
void put_le16(Bytes& to, std::uint32_t value) {
  to.push_back(static_cast<char>(value));
  to.push_back(static_cast<char>(value >> 8));
}
// Lowest half first, and lowest byte first within it: 0x12345678 becomes 78 56 34 12.
void put_le32(Bytes& to, std::uint32_t value) {
  put_le16(to, value);
  put_le16(to, value >> 16);
}

// `rows` of raw bytes, each `repeat` times, through zlib.
Bytes deflated(const Bytes& rows, int repeat, int window_bits = 15) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  Bytes out;
  char buffer[64 * 1024];
  // One turn more than `repeat`: the last feeds nothing and only finishes the stream. Feeding the
  // same rows again keeps a tall image from ever being held uncompressed.
  for (int i = 0; i <= repeat; ++i) {
    const bool last = i == repeat;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    stream.avail_in = last ? 0 : rows.size();
    // A completely filled buffer may mean more output is pending, so deflate runs again until it
    // leaves room.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

// The length counts the data alone, while the checksum covers the type and the data.
void put_png_chunk(Bytes& to, const char* type, const Bytes& data) {
  put_be32(to, data.size());
  const Bytes typed = type + data;
  to += typed;
  put_be32(to, crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()));
}

Bytes png_file(int width, int height, int bit_depth, int colour_type, const Bytes& compressed_rows) {
  Bytes header;
  put_be32(header, width);
  put_be32(header, height);
  // Appended as a list of chars, since a string literal would end at the first zero. The three
  // zeros are the compression, filter and interlace methods.
  header += {static_cast<char>(bit_depth), static_cast<char>(colour_type), 0, 0, 0};
  Bytes file = "\x89PNG\r\n\x1a\n";
  put_png_chunk(file, "IHDR", header);
  put_png_chunk(file, "IDAT", compressed_rows);
  put_png_chunk(file, "IEND", "");
  return file;
}

// The caller owns the returned pixbuf. Rows are found by the stride, which may be longer than
// width times channels.
GdkPixbuf* pixbuf_of(int width, int height, const std::vector<Rgba>& pixels, bool alpha) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* data = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba& p = pixels[y * width + x];
      guchar* to = data + y * stride + x * channels;
      to[0] = p.r, to[1] = p.g, to[2] = p.b;
      if (alpha) to[3] = p.a;
    }
  }
  return pixbuf;
}

Bytes saved(GdkPixbuf* pixbuf, const char* type, const char* option = nullptr, const char* value = nullptr) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  // The options are a null-terminated list, so a null `option` ends it at once and `value` is not
  // looked at.
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, option, value, nullptr)) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error(std::string("cannot save as ") + type + ": " + why);
  }
  Bytes bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

// An EXIF block (big-endian TIFF) holding only the orientation.
Bytes exif_orientation(int orientation) {
  // The length is given because the text holds zeros. Offsets inside the block count from "MM",
  // not from "Exif".
  Bytes exif("Exif\0\0MM\0\x2a", 10);
  put_be32(exif, 8);  // the first directory, right after the TIFF header
  exif += {0, 1, 0x01, 0x12, 0, 3};
  put_be32(exif, 1);
  // A 16-bit value sits at the front of its 4-byte field: orientation 6 gives 00 06 00 00.
  exif += {0, static_cast<char>(orientation), 0, 0};
  put_be32(exif, 0);
  Bytes segment = "\xff\xe1";
  // The segment's length includes its own two bytes but not the marker: 32 bytes of EXIF give 34,
  // or 00 22.
  segment += {static_cast<char>((exif.size() + 2) >> 8), static_cast<char>(exif.size() + 2)};
  return segment + exif;
}

}  // namespace

Bytes png(int width, int height, const std::vector<Rgba>& pixels) {
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      const Rgba& p = pixels[y * width + x];
      rows += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
    }
  }
  return png_file(width, height, 8, 6, deflated(rows, 1));
}

Bytes black_png(int width, int height, bool with_pixels) {
  // A filter byte, then eight pixels to a byte, rounded up: width 10 takes 1 + 2 bytes.
  const Bytes row(1 + (width + 7) / 8, '\0');
  return png_file(width, height, 1, 0, deflated(row, with_pixels ? height : 1));
}

Bytes gif(int width, int height, const std::vector<Rgba>& palette, int transparent,
          const std::vector<std::uint8_t>& indices) {
  Bytes file = "GIF89a";
  put_le16(file, width);
  put_le16(file, height);
  file += {'\x91', 0, 0};  // a global table of 4 colours
  for (int i = 0; i < 4; ++i) {
    // The table's size is fixed by the flags above, so colours missing from a short palette are
    // filled with zeros.
    const Rgba colour = i < static_cast<int>(palette.size()) ? palette[i] : Rgba{};
    file += {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
  }
  file += {'\x21', '\xf9', 4, 1, 0, 0, static_cast<char>(transparent), 0};
  file += '\x2c';
  put_le16(file, 0);
  put_le16(file, 0);
  put_le16(file, width);
  put_le16(file, height);
  file += {0, 2};  // no local table; codes start at 3 bits
  // Uncompressed LZW: a clear code before every two indices keeps every code 3 bits wide.
  constexpr unsigned kClear = 4, kEnd = 5;
  Bytes data;
  unsigned bits = 0, count = 0;
  // Packs 3-bit codes from the lowest bit up. Indices 1, 2 give the codes 4, 1, 2, 5, which come
  // out as 8c 0a, the last byte partly filled.
  auto put = [&](unsigned code) {
    bits |= code << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8) data.push_back(static_cast<char>(bits));
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % 2 == 0) put(kClear);
    put(indices[i]);
  }
  put(kEnd);
  if (count) data.push_back(static_cast<char>(bits));
  // Data goes in blocks of at most 255 bytes, each after its length: 300 bytes make blocks of 255
  // and 45. A block of length zero ends them.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const Bytes block = data.substr(at, 255);
    file += static_cast<char>(block.size()) + block;
  }
  file += {0, '\x3b'};
  return file;
}

Bytes ico(int width, int height, const std::vector<Rgba>& pixels) {
  // The mask has one bit per pixel, each row padded to 4 bytes: width 33 takes 8.
  const std::size_t mask_row = ((width + 31) / 32) * 4;
  const std::size_t image_size = 40 + pixels.size() * 4 + mask_row * height;
  Bytes file("\0\0\1\0\1\0", 6);
  file += {static_cast<char>(width), static_cast<char>(height), 0, 0};
  put_le16(file, 1);
  put_le16(file, 32);
  put_le32(file, image_size);
  // The image starts after the 6-byte header and its one 16-byte directory entry.
  put_le32(file, 22);
  put_le32(file, 40);
  put_le32(file, width);
  put_le32(file, height * 2);  // the colours and the mask below them
  put_le16(file, 1);
  put_le16(file, 32);
  for (int i = 0; i < 6; ++i) put_le32(file, 0);
  // Rows are stored bottom first, and each pixel as blue, green, red, alpha.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Rgba& p = pixels[y * width + x];
      file += {static_cast<char>(p.b), static_cast<char>(p.g), static_cast<char>(p.r), static_cast<char>(p.a)};
    }
  }
  file += Bytes(mask_row * height, '\0');
  return file;
}

Bytes jpeg(int width, int height, const std::vector<Rgba>& pixels, int orientation) {
  g_autoptr(GdkPixbuf) pixbuf = pixbuf_of(width, height, pixels, false);
  Bytes file = saved(pixbuf, "jpeg", "quality", "100");
  // The EXIF segment goes right after the two-byte start marker; orientation 1 leaves the file as
  // it was saved.
  if (orientation != 1) file.insert(2, exif_orientation(orientation));
  return file;
}

Bytes saved_as(const char* type, int width, int height, const std::vector<Rgba>& pixels) {
  g_autoptr(GdkPixbuf) pixbuf = pixbuf_of(width, height, pixels, false);
  return saved(pixbuf, type);
}

// Adding 16 to the window bits makes zlib write a gzip header and trailer.
Bytes gzip(const Bytes& bytes) { return deflated(bytes, 1, 15 + 16); }

Bytes base64(const Bytes& bytes) {
  g_autofree gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return text;
}

}  // namespace encoded_images
