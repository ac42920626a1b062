#pragma once
// Empties menus a few entries at a time. A menu bar or popup destroys the
// widget of every entry taken from a menu it shows, so a submenu of thousands
// dropped at once keeps the window from answering for a quarter of a second.

#include <gtk/gtk.h>

#include <deque>
#include <functional>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {

class MenuDrain {
 public:
  MenuDrain() = default;
  ~MenuDrain();
  MenuDrain(const MenuDrain&) = delete;
  MenuDrain& operator=(const MenuDrain&) = delete;

  // Takes `menu`'s entries out over the next turns of the main loop, then
  // runs `emptied`; nothing runs once the drain is gone. The entries of its
  // sections are taken one by one; a submenu's entry goes whole, since its
  // menu may be shown elsewhere.
  void drain(GMenu* menu, std::function<void()> emptied);

 private:
  struct Draining {
    GObjectPtr<GMenu> menu;
    std::function<void()> emptied;
  };
  static gboolean step(gpointer self);

  std::deque<Draining> draining_;
  guint source_ = 0;
};

}  // namespace shell::gtk
