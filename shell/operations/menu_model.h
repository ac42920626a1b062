#pragma once
// A menu a page made, free of any toolkit: its items, found by id, and the
// number of items it holds, which the page's limit counts.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/operations/menu_description.h"

namespace shell {

class MenuModel {
 public:
  // Where an item is: its list, its place there, and how many submenus hold it.
  struct Place {
    std::vector<MenuItem>* list;
    std::size_t index;
    std::size_t depth;
    MenuItem& item() const { return (*list)[index]; }
  };

  explicit MenuModel(std::vector<MenuItem> items = {});

  const std::vector<MenuItem>& items() const { return items_; }
  // For what shows the menu and flips its check items; nothing may be added
  // or removed through it.
  std::vector<MenuItem>& items() { return items_; }
  // The items, those of submenus included.
  std::size_t size() const { return size_; }

  std::optional<Place> find(std::string_view id);
  // Puts `items` into `list` (the menu's own or a submenu's) before `position`.
  void insert(std::vector<MenuItem>& list, std::size_t position, std::vector<MenuItem> items);
  void remove(std::vector<MenuItem>& list, std::size_t position);

 private:
  std::vector<MenuItem> items_;
  std::size_t size_ = 0;
};

}  // namespace shell
