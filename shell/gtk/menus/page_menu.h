#pragma once
// A menu a page made: its items, shown as a window's menu bar or popped up,
// and "shell:menu" for the page when one of them is activated.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/bridge/resource_table.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/menus/menu_drain.h"
#include "shell/gtk/menus/menu_icons.h"
#include "shell/operations/menu_model.h"

namespace shell::gtk {

// Where a window keeps its menu bar widget, when it shows one.
inline constexpr char kMenuBarKey[] = "shell-menu-bar";

class PageMenu final : public Resource {
 public:
  // Told the item's id (nothing for an item without one) when it is activated.
  using Activated = std::function<void(const std::optional<std::string>& id)>;

  // Its items act through `window`, the window of the page that made it.
  PageMenu(GtkApplication* application, GtkWindow* window, Activated activated);
  ~PageMenu() override;
  PageMenu(const PageMenu&) = delete;
  PageMenu& operator=(const PageMenu&) = delete;

  // The items, which the caller changes and then shows with changed(),
  // list_changed(), entry_changed() or item_changed().
  MenuModel& menu() { return menu_; }
  // Shows the items as they are now, in every bar and popup that shows the menu.
  void changed();
  // Shows `list` (the menu's own items or a submenu's) as it is now, after an
  // edit of it: the rest of a large menu stays as it is.
  void list_changed(std::vector<MenuItem>& list);
  // Shows `item`'s text, accelerator and icon as they are now, changing its
  // entry alone in place: its list stays as it is.
  void entry_changed(const MenuItem& item);
  // Shows that `item` is now checked or enabled, or not.
  void item_changed(const MenuItem& item);

  // The side of its icons in pixels: GTK's menu icon size in its window.
  int icon_pixels() const;
  // Whether the menu keeps an icon made from image `image` (a resource id).
  bool has_icon(std::int64_t image) const;
  // Keeps `icon`, made from image `image`, for the items that show that
  // image, with `charge`, what the page's image budget counts for it.
  void keep_icon(std::int64_t image, MenuIcon icon, std::shared_ptr<void> charge);
  // Lets go of the icons no item shows any more, after an edit.
  void drop_unshown_icons();

  // Shows it as `window`'s menu bar until the menu goes or another takes its place.
  Status show_in_bar(GtkWindow* window);
  // Pops it up at the pointer, or at a point of the page's view in its pixels.
  void pop_up(GtkWidget* view, std::optional<GdkPoint> point);

 private:
  using List = std::vector<MenuItem>;
  // A list of items, by its address, and an item, each with their actions.
  // Valid until an edit of the list, or of one holding it, shows it afresh.
  // A submenu's entries are made the first time GTK shows it, so that a menu
  // bar or popup makes the widgets of no submenu before it opens; the
  // actions, and so the accelerators, of all items are there from the start.
  struct ShownList {
    GObjectPtr<GMenu> menu;  // its entries, once filled
    const List* parent;      // the list holding it; none for the menu's own items
    bool filled;             // whether `menu` holds its entries
    GSimpleAction* opener;   // held by actions_: GTK asks it to open the submenu; none for the menu's own items
    std::string opener_detailed;
  };
  struct ShownItem {
    const List* list;       // the item's
    GMenu* section;         // the section of its list's menu holding its entry; none while the list is not filled
    int position;           // of its entry in the section
    GSimpleAction* action;  // held by actions_; none for a submenu or a predefined item
    std::string detailed;   // the action's name in the window
    std::string accel;      // its GTK accelerator, if it has one
  };
  struct KeptIcon {
    GObjectPtr<GIcon> icon;
    std::shared_ptr<void> charge;
  };

  // Makes the actions of `list`'s items and of its submenus'.
  void track(List& list);
  // Puts the entries of `list`, tracked, into its menu.
  void fill(const List& list);
  // Makes the submenu of `list` again, empty until GTK next shows it: its
  // widgets, which a menu bar made when it was first shown, go with the old.
  void unfill(const List& list);
  // The entry of `item` as it is now.
  GMenuItem* entry_of(const MenuItem& item, const ShownItem& shown);
  // Puts `item`'s entry as it is now in place of the one shown.
  void replace_entry(const MenuItem& item, const ShownItem& shown);
  // Binds `shown`'s accelerator, unless another action has it already.
  void bind_accelerator(const ShownItem& shown);
  // Whether `list` is `ancestor` or lies inside it.
  bool within(const List* list, const List* ancestor) const;
  // Drops the actions and shown lists inside `list`, which is shown afresh.
  void forget_within(const List* list);
  void bind_accelerators(bool bound);
  void leave_bar(GtkWindow* window);
  static void on_activate(GSimpleAction* action, GVariant* parameter, gpointer self);
  static void on_open(GSimpleAction* action, GVariant* value, gpointer self);

  std::string prefix_;  // of its actions' names, in the window
  GtkApplication* application_;
  GObjectPtr<GtkWindow> window_;
  Activated activated_;
  MenuModel menu_;
  std::map<std::int64_t, KeptIcon> icons_;  // by image
  GObjectPtr<GMenu> model_;
  GObjectPtr<GSimpleActionGroup> actions_;
  std::unordered_map<const List*, ShownList> lists_;            // every list of the menu
  std::unordered_map<const MenuItem*, ShownItem> shown_items_;  // every item of the menu
  std::vector<GObjectPtr<GtkWindow>> bars_;                     // windows whose bar shows it
  GtkWidget* popup_ = nullptr;                                  // while one is up
  std::uint64_t next_action_ = 0;
  // Submenus whose entry waits for their old entries to be taken out, a
  // few at a time, before it shows its new text; gone before the rest.
  std::set<const MenuItem*> entries_waiting_;
  MenuDrain drain_;
};

}  // namespace shell::gtk
