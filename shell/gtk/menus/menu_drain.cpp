#include "shell/gtk/menus/menu_drain.h"

namespace shell::gtk {
namespace {

// About 10 ms of GTK's work per turn, at some 40 us a widget.
constexpr int kEntriesPerStep = 64;

// Takes up to `budget` entries from the end of `menu`, its sections' entries
// first; what it took is subtracted from `budget`.
void take_entries(GMenu* menu, int& budget) {
  for (int last = g_menu_model_get_n_items(G_MENU_MODEL(menu)) - 1; last >= 0 && budget > 0; --last) {
    GMenuModel* section = g_menu_model_get_item_link(G_MENU_MODEL(menu), last, G_MENU_LINK_SECTION);
    if (section && G_IS_MENU(section)) take_entries(G_MENU(section), budget);
    const bool section_left = section && g_menu_model_get_n_items(section) > 0;
    if (section) g_object_unref(section);
    if (section_left) return;
    g_menu_remove(menu, last);
    --budget;
  }
}

}  // namespace

MenuDrain::~MenuDrain() {
  if (source_) g_source_remove(source_);
}

void MenuDrain::drain(GMenu* menu, std::function<void()> emptied) {
  draining_.push_back({GObjectPtr<GMenu>(G_MENU(g_object_ref(menu))), std::move(emptied)});
  if (!source_) source_ = g_idle_add(step, this);
}

gboolean MenuDrain::step(gpointer self) {
  auto& drain = *static_cast<MenuDrain*>(self);
  int budget = kEntriesPerStep;
  while (!drain.draining_.empty() && budget > 0) {
    take_entries(drain.draining_.front().menu.get(), budget);
    if (g_menu_model_get_n_items(G_MENU_MODEL(drain.draining_.front().menu.get())) > 0) break;
    auto emptied = std::move(drain.draining_.front().emptied);
    drain.draining_.pop_front();
    emptied();
  }
  if (!drain.draining_.empty()) return G_SOURCE_CONTINUE;
  drain.source_ = 0;
  return G_SOURCE_REMOVE;
}

}  // namespace shell::gtk
