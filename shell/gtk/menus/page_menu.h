#pragma once
// A menu a page made: its items, shown as a window's menu bar or popped up,
// and "shell:menu" for the page when one of them is activated.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/bridge/resource_table.h"
#include "shell/gtk/gobject_ptr.h"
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

  // The items, which the caller changes and then shows with changed() or item_changed().
  MenuModel& menu() { return menu_; }
  // Shows the items as they are now, in every bar and popup that shows the menu.
  void changed();
  // Shows `list` (the menu's own items or a submenu's) as it is now, after an
  // edit of it: the rest of a large menu stays as it is.
  void list_changed(std::vector<MenuItem>& list);
  // Shows that `item` is now checked or enabled, or not.
  void item_changed(const MenuItem& item);
  // The images its items show, by resource id, kept while an item shows them:
  // a page may close an image it put on a menu.
  void keep_icon(std::int64_t image, GdkPixbuf* pixbuf);
  // Lets go of the images no item shows any more, after an edit.
  void drop_unshown_icons();

  // Shows it as `window`'s menu bar until the menu goes or another takes its place.
  Status show_in_bar(GtkWindow* window);
  // Pops it up at the pointer, or at a point of the page's view in its pixels.
  void pop_up(GtkWidget* view, std::optional<GdkPoint> point);

 private:
  using List = std::vector<MenuItem>;
  // A list of items shown, by its address, and an item's action. Both are
  // valid until an edit of the list, or of one holding it, shows it afresh.
  struct ShownList {
    GMenu* menu;         // held by the menu model
    const List* parent;  // the list holding it; none for the menu's own items
  };
  struct ItemAction {
    GSimpleAction* action;  // held by actions_
    const List* list;       // the item's
    std::string detailed;   // its name in the window
    std::string accel;      // its GTK accelerator, if it has one
  };

  void fill(GMenu* menu, List& items);
  GMenuItem* make_entry(MenuItem& item, const List& list);
  // Whether `list` is `ancestor` or lies inside it.
  bool within(const List* list, const List* ancestor) const;
  // Drops the actions and shown lists inside `list`, which is shown afresh.
  void forget_within(const List* list);
  void bind_accelerators(bool bound);
  void leave_bar(GtkWindow* window);
  static void on_activate(GSimpleAction* action, GVariant* parameter, gpointer self);

  std::string prefix_;  // of its actions' names, in the window
  GtkApplication* application_;
  GObjectPtr<GtkWindow> window_;
  Activated activated_;
  MenuModel menu_;
  std::map<std::int64_t, GObjectPtr<GdkPixbuf>> icons_;
  GObjectPtr<GMenu> model_;
  GObjectPtr<GSimpleActionGroup> actions_;
  std::unordered_map<const List*, ShownList> lists_;
  std::unordered_map<const MenuItem*, ItemAction> item_actions_;
  std::vector<GObjectPtr<GtkWindow>> bars_;  // windows whose bar shows it
  GtkWidget* popup_ = nullptr;               // while one is up
  std::uint64_t next_action_ = 0;
};

}  // namespace shell::gtk
