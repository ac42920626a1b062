#pragma once
// The calls on one menu a page made, run one at a time in the order the page
// sent them. A call that puts images on items as icons waits until they are
// made the menu's icon size, off the main loop, and the calls after it on the
// same menu wait behind it; every other call, of any menu or none, is
// answered meanwhile.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge.h"
#include "shell/bridge/resource_table.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/menus/menu_icons.h"

namespace shell::gtk {

class PageMenu;

// The images a call names as icons, held from when it arrives (a page may
// close an image right after it sent it), and their icons once made.
struct CallIcons {
  std::map<std::int64_t, GObjectPtr<GdkPixbuf>> images;  // by resource id
  std::map<std::int64_t, MenuIcon> made;
};

// The caller's images that `args` names as "icon", anywhere in it.
std::shared_ptr<CallIcons> icons_named(const ResourceTable& resources, const nlohmann::json& args,
                                       const Caller& caller);

class MenuCalls : public std::enable_shared_from_this<MenuCalls> {
 public:
  struct Call {
    std::shared_ptr<CallIcons> icons;
    // The menu whose icons they become, found again when the call's turn
    // comes; null once it is gone, and then `run` answers so.
    std::function<PageMenu*()> menu;
    // Runs the call, icons made, and answers it.
    std::function<void()> run;
  };

  // Whether a call on menu `key` would run at once: none waits before it.
  bool idle(std::int64_t key) const { return !queues_.contains(key); }
  // Runs `call` once the calls before it on menu `key` have run and its icons
  // are made.
  void add(std::int64_t key, Call call);
  // A key no menu has, for a call that makes a menu.
  std::int64_t new_key() { return --last_new_key_; }

 private:
  struct Waiting {
    Call call;
    bool making = false;     // its icons are being made
    std::size_t unmade = 0;  // of those
  };

  void next(std::int64_t key);
  void make_icons(std::int64_t key, Waiting& waiting);
  void icon_made(std::int64_t key);

  std::map<std::int64_t, std::deque<Waiting>> queues_;  // by menu; none for a menu no call waits on
  std::int64_t last_new_key_ = 0;
};

}  // namespace shell::gtk
