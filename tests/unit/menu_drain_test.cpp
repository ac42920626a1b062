// A large menu is emptied over several turns of the main loop, and what was
// asked when it is empty runs then, once.
#include "shell/gtk/menus/menu_drain.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using shell::gtk::GObjectPtr;

int entries(GMenu* menu) { return g_menu_model_get_n_items(G_MENU_MODEL(menu)); }

// Entries in two sections, as a page's list with one separator is shown, and
// a submenu whose own entries belong to a menu shown elsewhere too.
struct ShownList {
  GObjectPtr<GMenu> menu{g_menu_new()};
  GObjectPtr<GMenu> submenu{g_menu_new()};

  ShownList() {
    for (int count : {3000, 1000}) {
      GObjectPtr<GMenu> section(g_menu_new());
      for (int i = 0; i < count; ++i) g_menu_append(section.get(), "Item", "app.item");
      if (count == 1000) g_menu_append_submenu(section.get(), "More", G_MENU_MODEL(submenu.get()));
      g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
    }
    g_menu_append(submenu.get(), "Inside", "app.inside");
  }
};

TEST(MenuDrain, EmptiesAMenuOverSeveralTurnsThenSaysSoOnce) {
  ShownList list;
  shell::gtk::MenuDrain drain;
  int emptied = 0;
  drain.drain(list.menu.get(), [&] {
    EXPECT_EQ(entries(list.menu.get()), 0);
    ++emptied;
  });
  EXPECT_EQ(entries(list.menu.get()), 2) << "nothing is taken before the main loop turns";

  g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(entries(list.menu.get()), 2) << "one turn takes a few entries, not the list";
  int turns = 1;
  while (emptied == 0 && turns < 1000) {
    g_main_context_iteration(nullptr, FALSE);
    ++turns;
  }
  EXPECT_EQ(emptied, 1);
  EXPECT_GT(turns, 10);
  EXPECT_EQ(entries(list.submenu.get()), 1) << "a submenu's entry goes whole, its own entries stay";
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(emptied, 1);
}

TEST(MenuDrain, NothingRunsOnceTheDrainIsGone) {
  ShownList list;
  bool emptied = false;
  {
    shell::gtk::MenuDrain drain;
    drain.drain(list.menu.get(), [&] { emptied = true; });
    g_main_context_iteration(nullptr, FALSE);
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(emptied);
  EXPECT_GT(entries(list.menu.get()), 0);
}

}  // namespace
