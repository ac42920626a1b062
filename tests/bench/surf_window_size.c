/* Preloaded into surf for the start-up benchmark: surf has no option for its
 * window size and opens at 800x600, so every default size it sets becomes the
 * 1280x800 of the other peers, whose figures it is compared with. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <gtk/gtk.h>

void gtk_window_set_default_size(GtkWindow* window, gint width, gint height) {
  (void)width;
  (void)height;
  void (*real)(GtkWindow*, gint, gint);
  *(void**)&real = dlsym(RTLD_NEXT, "gtk_window_set_default_size"); /* POSIX's own idiom */
  real(window, 1280, 800);
}
