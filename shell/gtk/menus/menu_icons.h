#pragma once
// An image a page puts on menu items, made the size GTK draws icons in menus:
// scaled once, off the main loop, and encoded once as a small PNG that every
// item showing the image shares, so that neither showing nor redrawing an item
// costs more than a small icon.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstddef>
#include <functional>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {

struct MenuIcon {
  // A GBytesIcon of the PNG: its serialized form, which a menu model carries
  // to every item, holds the same bytes. Null when it could not be made.
  GObjectPtr<GIcon> icon;
  std::size_t bytes = 0;  // of the PNG, all that the icon keeps
};

// The side of an icon in `widget`'s menus, in pixels: GTK's menu icon size
// times the widget's scale factor.
int menu_icon_pixels(GtkWidget* widget);

// `image` scaled, keeping its shape, to at most `pixels` a side (a smaller one
// stays as it is), and encoded as PNG. Any thread may call it.
MenuIcon make_menu_icon(GdkPixbuf* image, int pixels);

// The same on a worker thread; `made` gets the icon on the main loop. The
// image is held, not copied, meanwhile.
void make_menu_icon_later(GdkPixbuf* image, int pixels, std::function<void(MenuIcon)> made);

}  // namespace shell::gtk
