/* Decodes a PNG into raw 8-bit RGBA rows without padding, for embedding. */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s INPUT.png OUTPUT.rgba\n", argv[0]);
    return 2;
  }
  GError* error = NULL;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!image) {
    fprintf(stderr, "%s: %s\n", argv[1], error->message);
    return 1;
  }
  /* With alpha and 8-bit samples a pixel takes 4 bytes, the item size that the row writes below
     rely on. */
  if (!gdk_pixbuf_get_has_alpha(image) || gdk_pixbuf_get_bits_per_sample(image) != 8) {
    fprintf(stderr, "%s: expected 8-bit RGBA\n", argv[1]);
    return 1;
  }
  FILE* out = fopen(argv[2], "wb");
  if (!out) {
    perror(argv[2]);
    return 1;
  }
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  const int width = gdk_pixbuf_get_width(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  for (int row = 0; row < gdk_pixbuf_get_height(image); ++row) {
    /* Writes width * 4 bytes from each row start and so leaves out row padding: at width 3 and
       stride 16, 12 bytes go out and 4 are skipped. */
    fwrite(pixels + (size_t)row * stride, 4, (size_t)width, out);
  }
  g_object_unref(image);
  return fclose(out) == 0 ? 0 : 1;
}
