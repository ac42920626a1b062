/*
 * Keeps a running item count in step with a tree of menu items: a search gives the list and index
 * that insertion and removal take, and both adjust the count by whole subtrees.
 */
#include "shell/operations/menu_model.h"

#include <iterator>

namespace shell {
namespace {

// Recursion stays shallow: no menu nests deeper than kMaxSubmenuDepth.
std::optional<MenuModel::Place> find_in(std::vector<MenuItem>& items, std::string_view id, std::size_t depth) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].id == id) return MenuModel::Place{&items, i, depth};
    if (auto found = find_in(items[i].items, id, depth + 1)) return found;
  }
  return std::nullopt;
}

}  // namespace

// items_ is declared before size_, so it is already filled when it is counted.
MenuModel::MenuModel(std::vector<MenuItem> items) : items_(std::move(items)), size_(count_menu_items(items_)) {}

std::optional<MenuModel::Place> MenuModel::find(std::string_view id) { return find_in(items_, id, 0); }

void MenuModel::insert(std::vector<MenuItem>& list, std::size_t position, std::vector<MenuItem> items) {
  // Counted first, because the moves below hollow out `items`.
  size_ += count_menu_items(items);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), std::make_move_iterator(items.begin()),
              std::make_move_iterator(items.end()));
}

void MenuModel::remove(std::vector<MenuItem>& list, std::size_t position) {
  const auto item = list.begin() + static_cast<std::ptrdiff_t>(position);
  // The item plus everything below it: one with 3 items under it takes 4 off.
  size_ -= 1 + count_menu_items(item->items);
  list.erase(item);
}

}  // namespace shell
