#include "shell/gtk/menus/menu_icons.h"

#include <algorithm>
#include <memory>

namespace shell::gtk {
namespace {

struct IconJob {
  GObjectPtr<GdkPixbuf> image;
  int pixels;
  MenuIcon icon;
  std::function<void(MenuIcon)> made;
};

}  // namespace

int menu_icon_pixels(GtkWidget* widget) {
  int width = 16, height = 16;
  gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &width, &height);
  return std::max(width, height) * std::max(1, gtk_widget_get_scale_factor(widget));
}

MenuIcon make_menu_icon(GdkPixbuf* image, int pixels) {
  const int width = gdk_pixbuf_get_width(image), height = gdk_pixbuf_get_height(image);
  GObjectPtr<GdkPixbuf> scaled;
  if (width > pixels || height > pixels) {
    // The longer side fits; the shorter keeps the shape, at least a pixel.
    const double factor = double(pixels) / std::max(width, height);
    const int scaled_width = std::clamp(int(width * factor + 0.5), 1, pixels);
    const int scaled_height = std::clamp(int(height * factor + 0.5), 1, pixels);
    // Bilinear reduction averages every pixel the icon's pixel covers.
    scaled.reset(gdk_pixbuf_scale_simple(image, scaled_width, scaled_height, GDK_INTERP_BILINEAR));
    if (!scaled) return {};
  }
  gchar* png = nullptr;
  gsize length = 0;
  if (!gdk_pixbuf_save_to_buffer(scaled ? scaled.get() : image, &png, &length, "png", nullptr, nullptr)) return {};
  GBytes* bytes = g_bytes_new_take(png, length);
  MenuIcon icon{GObjectPtr<GIcon>(g_bytes_icon_new(bytes)), length};
  g_bytes_unref(bytes);
  return icon;
}

void make_menu_icon_later(GdkPixbuf* image, int pixels, std::function<void(MenuIcon)> made) {
  auto* job = new IconJob{GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(image))), pixels, {}, std::move(made)};
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        auto* done = static_cast<IconJob*>(g_task_get_task_data(G_TASK(result)));
        // What the job holds goes here, on the main loop: the worker thread may
        // be the one to free the task, and a page's image must not go there.
        done->image.reset();
        auto made = std::move(done->made);
        done->made = nullptr;
        made(std::move(done->icon));
      },
      nullptr);
  g_task_set_task_data(task, job, [](gpointer data) { delete static_cast<IconJob*>(data); });
  g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* work = static_cast<IconJob*>(data);
    work->icon = make_menu_icon(work->image.get(), work->pixels);
    g_task_return_boolean(task, TRUE);
  });
  g_object_unref(task);
}

}  // namespace shell::gtk
