#pragma once
// The program's own menu items, in one table: the default menu bar shows them,
// pages may put them in their menus as predefined items, and their shortcuts
// are bound from here.

#include <gtk/gtk.h>

#include <array>
#include <optional>
#include <span>
#include <string>

#include "shell/operations/menu_description.h"
#include "shell/texts.h"

namespace shell::gtk {

// Where an item appears.
enum class Shown { Bar, Both };

// How an item's shortcuts reach the player.
enum class Keys {
  Bound,       // the shown shortcut and those in `also` run the action
  LeftToPage,  // shown only: the web view handles these keys itself, so a page sees them before the menu
};

struct OwnItem {
  std::string MenuTexts::*label;
  const char* action;
  const char* shortcut;  // shown beside the label; null for none
  Keys keys = Keys::Bound;
  std::array<const char*, 2> also{};  // bound beside the shown shortcut, never shown
  Shown shown = Shown::Both;
  std::optional<PredefinedItem> predefined;  // the name a page gives it
};

// Keeps the texts the items show with `application`, for as long as it lives.
void keep_menu_texts(GtkApplication* application, const MenuTexts& texts);
// The texts `application` keeps: empty ones until it keeps any.
const MenuTexts& menu_texts(GtkApplication* application);

// Every item, each action once.
std::span<const OwnItem> own_items();
// The item that a page's predefined `item` stands for.
const OwnItem& own_item(PredefinedItem item);
// The item the menu bar shows for `action`.
const OwnItem& bar_item(const char* action);

}  // namespace shell::gtk
