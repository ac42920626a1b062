#include "shell/gtk/menus/page_menu.h"

#include <algorithm>
#include <set>

#include "shell/gtk/menus/own_items.h"

namespace shell::gtk {
namespace {

constexpr char kShownMenuKey[] = "shell-page-menu";  // on a window whose bar shows a page's menu
constexpr char kItemKey[] = "shell-menu-item";       // on an item's action
constexpr char kListKey[] = "shell-menu-list";       // on a submenu's opener
std::uint64_t menus_made = 0;                        // names each menu's actions apart

// A page's text is shown as written: an underscore is no mnemonic.
std::string shown_text(const std::string& text) {
  std::string shown;
  for (char c : text) shown += c == '_' ? "__" : std::string(1, c);
  return shown;
}

std::string gtk_accelerator(const std::string& written) {
  auto accelerator = parse_accelerator(written);  // read when the item was, so it parses
  if (!accelerator) return "";
  return std::string(accelerator->control ? "<Control>" : "") + (accelerator->shift ? "<Shift>" : "") +
         (accelerator->alt ? "<Alt>" : "") + (accelerator->super ? "<Super>" : "") + accelerator->key;
}

GMenuItem* predefined_entry(GtkApplication* application, PredefinedItem predefined) {
  const OwnItem& item = own_item(predefined);
  GMenuItem* entry = g_menu_item_new((menu_texts(application).*item.label).c_str(), item.action);
  if (item.shortcut) g_menu_item_set_attribute(entry, "accel", "s", item.shortcut);
  return entry;
}

// A page's call is no input event, yet a menu pops up for one: this stands in
// for a press of the pointer where it is.
GdkEvent* press_in(GtkWidget* window) {
  GdkWindow* shown = gtk_widget_get_window(window);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(window)));
  int x = 0, y = 0;
  gdk_window_get_device_position(shown, pointer, &x, &y, nullptr);
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.window = GDK_WINDOW(g_object_ref(shown));
  press->button.time = GDK_CURRENT_TIME;
  press->button.x = x;
  press->button.y = y;
  press->button.button = GDK_BUTTON_SECONDARY;
  gdk_event_set_device(press, pointer);
  return press;
}

}  // namespace

PageMenu::PageMenu(GtkApplication* application, GtkWindow* window, Activated activated)
    : prefix_("page-menu-" + std::to_string(++menus_made)),
      application_(application),
      window_(GTK_WINDOW(g_object_ref(window))),
      activated_(std::move(activated)),
      model_(g_menu_new()),
      actions_(g_simple_action_group_new()) {
  gtk_widget_insert_action_group(GTK_WIDGET(window), prefix_.c_str(), G_ACTION_GROUP(actions_.get()));
}

PageMenu::~PageMenu() {
  if (popup_) gtk_widget_destroy(popup_);
  while (!bars_.empty()) leave_bar(bars_.back().get());
  bind_accelerators(false);
  gtk_widget_insert_action_group(GTK_WIDGET(window_.get()), prefix_.c_str(), nullptr);
}

int PageMenu::icon_pixels() const { return menu_icon_pixels(GTK_WIDGET(window_.get())); }

bool PageMenu::has_icon(std::int64_t image) const { return icons_.contains(image); }

void PageMenu::keep_icon(std::int64_t image, MenuIcon icon, std::shared_ptr<void> charge) {
  icons_[image] = KeptIcon{std::move(icon.icon), std::move(charge)};
}

void PageMenu::drop_unshown_icons() {
  if (icons_.empty()) return;
  std::set<std::int64_t> shown;
  const auto gather = [&shown](const List& list, const auto& gather) -> void {
    for (const MenuItem& item : list) {
      if (item.icon) shown.insert(*item.icon);
      gather(item.items, gather);
    }
  };
  gather(menu_.items(), gather);
  std::erase_if(icons_, [&shown](const auto& icon) { return !shown.contains(icon.first); });
}

void PageMenu::changed() { list_changed(menu_.items()); }

// The list's items and their actions are made afresh: menus that are up follow
// the model.
void PageMenu::list_changed(List& list) {
  auto shown = lists_.find(&list);
  if (shown == lists_.end()) {
    // Not shown yet, or lost with a list holding it: the whole menu afresh.
    if (&list != &menu_.items()) return changed();
    shown = lists_
                .emplace(&list,
                         ShownList{GObjectPtr<GMenu>(G_MENU(g_object_ref(model_.get()))), nullptr, true, nullptr, ""})
                .first;
  }
  bind_accelerators(false);
  forget_within(&list);
  track(list);
  if (shown->second.filled) fill(list);
  if (!bars_.empty()) bind_accelerators(true);
}

bool PageMenu::within(const List* list, const List* ancestor) const {
  while (list && list != ancestor) {
    auto shown = lists_.find(list);
    list = shown == lists_.end() ? nullptr : shown->second.parent;
  }
  return list == ancestor;
}

void PageMenu::forget_within(const List* list) {
  for (auto item = shown_items_.begin(); item != shown_items_.end();) {
    if (!within(item->second.list, list)) {
      ++item;
      continue;
    }
    if (item->second.action) {
      g_action_map_remove_action(G_ACTION_MAP(actions_.get()), g_action_get_name(G_ACTION(item->second.action)));
    }
    item = shown_items_.erase(item);
  }
  std::vector<const List*> inside;
  for (const auto& [shown, _] : lists_) {
    if (shown != list && within(shown, list)) inside.push_back(shown);
  }
  for (const List* shown : inside) {
    if (GSimpleAction* opener = lists_.at(shown).opener)
      g_action_map_remove_action(G_ACTION_MAP(actions_.get()), g_action_get_name(G_ACTION(opener)));
  }
  for (const List* shown : inside) lists_.erase(shown);
}

void PageMenu::track(List& list) {
  for (MenuItem& item : list) {
    ShownItem shown{&list, nullptr, 0, nullptr, "", ""};
    if (item.kind == MenuItem::Kind::Submenu) {
      const std::string name = "open-" + std::to_string(next_action_++);
      GObjectPtr<GSimpleAction> opener(
          g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(FALSE)));
      g_object_set_data(G_OBJECT(opener.get()), kListKey, &item.items);
      g_signal_connect(opener.get(), "change-state", G_CALLBACK(on_open), this);
      g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(opener.get()));
      lists_.insert_or_assign(
          &item.items, ShownList{GObjectPtr<GMenu>(g_menu_new()), &list, false, opener.get(), prefix_ + "." + name});
      track(item.items);
    } else if (item.kind == MenuItem::Kind::Normal || item.kind == MenuItem::Kind::Check) {
      const std::string name = "item-" + std::to_string(next_action_++);
      GObjectPtr<GSimpleAction> action(
          item.kind == MenuItem::Kind::Check
              ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(item.checked))
              : g_simple_action_new(name.c_str(), nullptr));
      g_simple_action_set_enabled(action.get(), item.enabled);
      // Valid until the item's list is shown afresh, which drops the action.
      g_object_set_data(G_OBJECT(action.get()), kItemKey, &item);
      g_signal_connect(action.get(), "activate", G_CALLBACK(on_activate), this);
      g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(action.get()));
      shown.action = action.get();
      shown.detailed = prefix_ + "." + name;
      shown.accel = item.accelerator ? gtk_accelerator(*item.accelerator) : "";
    }
    if (item.kind != MenuItem::Kind::Separator) shown_items_.insert_or_assign(&item, std::move(shown));
  }
}

void PageMenu::fill(const List& list) {
  ShownList& shown = lists_.at(&list);
  GMenu* menu = shown.menu.get();
  g_menu_remove_all(menu);
  // A separator starts a new section, which is how a menu model draws one.
  GObjectPtr<GMenu> section(g_menu_new());
  int position = 0;
  for (const MenuItem& item : list) {
    if (item.kind == MenuItem::Kind::Separator) {
      g_menu_append_section(menu, nullptr, G_MENU_MODEL(section.get()));
      section.reset(g_menu_new());
      position = 0;
      continue;
    }
    ShownItem& entry_shown = shown_items_.at(&item);
    entry_shown.section = section.get();
    entry_shown.position = position++;
    GObjectPtr<GMenuItem> entry(entry_of(item, entry_shown));
    g_menu_append_item(section.get(), entry.get());
  }
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section.get()));
  shown.filled = true;
}

void PageMenu::unfill(const List& list) {
  ShownList& shown = lists_.at(&list);
  if (!shown.filled) return;
  shown.menu.reset(g_menu_new());
  shown.filled = false;
  for (const MenuItem& item : list) {
    if (auto entry = shown_items_.find(&item); entry != shown_items_.end()) entry->second.section = nullptr;
  }
}

// GTK asks before it shows a submenu; its entries are made then, once.
void PageMenu::on_open(GSimpleAction* opener, GVariant* value, gpointer self) {
  g_simple_action_set_state(opener, value);
  auto& menu = *static_cast<PageMenu*>(self);
  const auto* list = static_cast<const List*>(g_object_get_data(G_OBJECT(opener), kListKey));
  if (g_variant_get_boolean(value) && !menu.lists_.at(list).filled) menu.fill(*list);
}

// The entry is replaced where it is: a menu bar or popup showing the list
// makes that one item's widget again, and the item keeps its action.
void PageMenu::entry_changed(const MenuItem& item) {
  auto found = shown_items_.find(&item);
  if (found == shown_items_.end()) return changed();  // not shown yet: the whole menu afresh
  ShownItem& shown = found->second;
  if (shown.action) {
    const std::string accel = item.accelerator ? gtk_accelerator(*item.accelerator) : "";
    if (accel != shown.accel) {
      if (!bars_.empty() && !shown.accel.empty()) {
        const char* none[] = {nullptr};
        gtk_application_set_accels_for_action(application_, shown.detailed.c_str(), none);
      }
      shown.accel = accel;
      if (!bars_.empty()) bind_accelerator(shown);
    }
  }
  if (!shown.section) return;                    // its list's entries are made when GTK first shows it
  if (entries_waiting_.contains(&item)) return;  // it shows the text it has then
  if (item.kind == MenuItem::Kind::Submenu && lists_.at(&item.items).filled) {
    // GTK would drop the widgets of all the submenu's entries with its old
    // entry at once: they go a few at a time first, and the submenu's entries
    // are made again when GTK next shows it.
    GObjectPtr<GMenu> shown_entries(G_MENU(g_object_ref(lists_.at(&item.items).menu.get())));
    unfill(item.items);
    entries_waiting_.insert(&item);
    drain_.drain(shown_entries.get(), [this, waiting = &item] {
      entries_waiting_.erase(waiting);
      // Still an item of the menu only if no edit of its list has shown it afresh.
      auto still = shown_items_.find(waiting);
      if (still != shown_items_.end() && still->second.section) replace_entry(*still->first, still->second);
    });
    return;
  }
  replace_entry(item, shown);
}

void PageMenu::replace_entry(const MenuItem& item, const ShownItem& shown) {
  GObjectPtr<GMenuItem> entry(entry_of(item, shown));
  g_menu_remove(shown.section, shown.position);
  g_menu_insert_item(shown.section, shown.position, entry.get());
}

void PageMenu::item_changed(const MenuItem& item) {
  auto shown = shown_items_.find(&item);
  if (shown == shown_items_.end() || !shown->second.action) return;
  GSimpleAction* action = shown->second.action;
  g_simple_action_set_enabled(action, item.enabled);
  if (item.kind == MenuItem::Kind::Check) g_simple_action_set_state(action, g_variant_new_boolean(item.checked));
}

GMenuItem* PageMenu::entry_of(const MenuItem& item, const ShownItem& shown) {
  if (item.kind == MenuItem::Kind::Predefined) return predefined_entry(application_, item.predefined);
  const std::string text = shown_text(item.text);
  if (item.kind == MenuItem::Kind::Submenu) {
    const ShownList& submenu = lists_.at(&item.items);
    GMenuItem* entry = g_menu_item_new_submenu(text.c_str(), G_MENU_MODEL(submenu.menu.get()));
    g_menu_item_set_attribute(entry, "submenu-action", "s", submenu.opener_detailed.c_str());
    return entry;
  }
  GMenuItem* entry = g_menu_item_new(text.c_str(), shown.detailed.c_str());
  if (!shown.accel.empty()) g_menu_item_set_attribute(entry, "accel", "s", shown.accel.c_str());
  if (item.icon) {
    // The small icon's serialized form holds its bytes, not a copy.
    if (auto icon = icons_.find(*item.icon); icon != icons_.end() && icon->second.icon)
      g_menu_item_set_icon(entry, icon->second.icon.get());
  }
  return entry;
}

// A check item flips before the page hears of it.
void PageMenu::on_activate(GSimpleAction* action, GVariant*, gpointer self) {
  auto& item = *static_cast<MenuItem*>(g_object_get_data(G_OBJECT(action), kItemKey));
  if (item.kind == MenuItem::Kind::Check) {
    item.checked = !item.checked;
    g_simple_action_set_state(action, g_variant_new_boolean(item.checked));
  }
  static_cast<PageMenu*>(self)->activated_(item.id);
}

// Shortcuts work while the menu is in a menu bar; a popup only shows them. The
// program's own (Ctrl+Q, Ctrl+R, ...) stay the program's.
void PageMenu::bind_accelerators(bool bound) {
  for (const auto& [item, shown] : shown_items_) {
    if (shown.accel.empty()) continue;
    if (bound) {
      bind_accelerator(shown);
    } else {
      const char* none[] = {nullptr};
      gtk_application_set_accels_for_action(application_, shown.detailed.c_str(), none);
    }
  }
}

void PageMenu::bind_accelerator(const ShownItem& shown) {
  if (shown.accel.empty()) return;
  gchar** taken = gtk_application_get_actions_for_accel(application_, shown.accel.c_str());
  const bool free = !taken || !*taken;
  g_strfreev(taken);
  const char* accels[] = {free ? shown.accel.c_str() : nullptr, nullptr};
  gtk_application_set_accels_for_action(application_, shown.detailed.c_str(), accels);
}

Status PageMenu::show_in_bar(GtkWindow* window) {
  auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kMenuBarKey));
  if (!bar) return Error{"this desktop shows no menu bar in the window"};
  if (auto* shown = static_cast<PageMenu*>(g_object_get_data(G_OBJECT(window), kShownMenuKey))) {
    if (shown == this) return std::nullopt;
    shown->leave_bar(window);
  }
  // Another window's bar finds the items' actions, and the submenus' openers, in that window.
  if (window != window_.get())
    gtk_widget_insert_action_group(GTK_WIDGET(window), prefix_.c_str(), G_ACTION_GROUP(actions_.get()));
  gtk_menu_shell_bind_model(GTK_MENU_SHELL(bar), G_MENU_MODEL(model_.get()), nullptr, FALSE);
  g_object_set_data(G_OBJECT(window), kShownMenuKey, this);
  bars_.emplace_back(GTK_WINDOW(g_object_ref(window)));
  bind_accelerators(true);
  return std::nullopt;
}

// The program's own menu comes back to the window's bar.
void PageMenu::leave_bar(GtkWindow* window) {
  auto shown = std::find_if(bars_.begin(), bars_.end(), [&](const auto& bar) { return bar.get() == window; });
  if (shown == bars_.end()) return;
  auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kMenuBarKey));
  if (bar) gtk_menu_shell_bind_model(GTK_MENU_SHELL(bar), gtk_application_get_menubar(application_), nullptr, FALSE);
  if (window != window_.get()) gtk_widget_insert_action_group(GTK_WIDGET(window), prefix_.c_str(), nullptr);
  g_object_set_data(G_OBJECT(window), kShownMenuKey, nullptr);
  bars_.erase(shown);
  if (bars_.empty()) bind_accelerators(false);
}

void PageMenu::pop_up(GtkWidget* view, std::optional<GdkPoint> point) {
  if (popup_) gtk_widget_destroy(popup_);
  popup_ = gtk_menu_new_from_model(G_MENU_MODEL(model_.get()));
  // Attached to the window, its items find their actions there.
  gtk_menu_attach_to_widget(GTK_MENU(popup_), GTK_WIDGET(window_.get()), nullptr);
  g_signal_connect(popup_, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer self) {
                     // Gone once the chosen item, if any, has run.
                     auto& menu = *static_cast<PageMenu*>(self);
                     g_idle_add(
                         +[](gpointer popup) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(popup));
                           return G_SOURCE_REMOVE;
                         },
                         menu.popup_);
                     menu.popup_ = nullptr;
                   }),
                   this);
  GtkWidget* window = gtk_widget_get_toplevel(view);
  GdkEvent* press = press_in(window);
  if (point) {
    // At the point's corner: where the pointer is does not matter then.
    GdkRectangle at{0, 0, 1, 1};
    gtk_widget_translate_coordinates(view, window, point->x, point->y, &at.x, &at.y);
    gtk_menu_popup_at_rect(GTK_MENU(popup_), gtk_widget_get_window(window), &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, press);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(popup_), press);
  }
  gdk_event_free(press);
}

}  // namespace shell::gtk
