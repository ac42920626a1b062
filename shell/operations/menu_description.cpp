/*
 * Converts menus between the JSON that pages exchange and MenuItem trees, and checks the limits on
 * the way in. read_menu_items builds one ItemReader, whose items and read call each other for each
 * level of submenus; the room left is shared by all levels, while the depth is passed down. The
 * first error ends the reading, and nothing of the partial tree is returned. describe_menu_item
 * goes the other way, with the same keys that read looks for.
 */
#include "shell/operations/menu_description.h"

#include <utility>

#include "shell/bridge/bridge.h"

namespace shell {
namespace {

using nlohmann::json;

// Used in both directions: name to value in predefined, value to name in predefined_item_name. A
// new PredefinedItem needs a row here, or pages cannot ask for it and its name comes out empty.
constexpr std::pair<std::string_view, PredefinedItem> kPredefinedItems[] = {
    {"Copy", PredefinedItem::Copy},
    {"Cut", PredefinedItem::Cut},
    {"Paste", PredefinedItem::Paste},
    {"SelectAll", PredefinedItem::SelectAll},
    {"Undo", PredefinedItem::Undo},
    {"Redo", PredefinedItem::Redo},
    {"Minimize", PredefinedItem::Minimize},
    {"Maximize", PredefinedItem::Maximize},
    {"Fullscreen", PredefinedItem::Fullscreen},
    {"CloseWindow", PredefinedItem::CloseWindow},
    {"Quit", PredefinedItem::Quit},
    {"About", PredefinedItem::About},
};

// Characters, not bytes: the JSON reader has made every string valid UTF-8.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "é" is the bytes C3 A9:
  // C3 counts, while A9 & C0 is 80 and does not, so the result is 1.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Reads the items of one call. It holds the operation's name as a view, so that text must outlive
// the reader.
class ItemReader {
 public:
  ItemReader(std::string_view operation, std::size_t room) : operation_(operation), room_(room) {}

  // The path in `where` grows by an index or key at each level, so an error deep in a tree is
  // located as "items[2].items[0].text".
  Result<std::vector<MenuItem>> items(const json& items, std::size_t depth, const std::string& where) {
    if (!items.is_array()) return argument_error(operation_, where, "expected an array of items");
    std::vector<MenuItem> result;
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto item = read(items[i], depth, where + "[" + std::to_string(i) + "]");
      if (!item) return item.error();
      result.push_back(std::move(*item));
    }
    return result;
  }

 private:
  // A key that may be absent or null, else must be of the right type.
  template <typename T>
  Result<std::optional<T>> optional_key(const json& item, const char* key, bool (json::*is_type)() const,
                                        const std::string& where, const char* expected) {
    auto found = item.find(key);
    // An empty inner optional means "not given" and is a success; a wrong type is an error of the
    // outer Result. Callers therefore test the Result first and then the value.
    if (found == item.end() || found->is_null()) return std::optional<T>{};
    if (!((*found).*is_type)()) return argument_error(operation_, where + "." + key, expected);
    return std::optional<T>{found->get<T>()};
  }

  Result<std::optional<std::string>> optional_text(const json& item, const char* key, const std::string& where) {
    auto text = optional_key<std::string>(item, key, &json::is_string, where, "expected a string");
    if (text && *text) {
      if (auto failure = check_menu_text(**text, operation_, where + "." + key)) return *failure;
    }
    return text;
  }

  Result<MenuItem> read(const json& item, std::size_t depth, const std::string& where) {
    // Separators and submenus use up room too. With room for 2, a submenu with two children fails
    // at its second child.
    if (room_ == 0) {
      return Error{std::string(operation_) + ": a page's menus hold at most " + std::to_string(kMaxPageMenuItems) +
                   " items in all"};
    }
    --room_;
    if (!item.is_object()) return argument_error(operation_, where, "expected an object");
    auto kind = optional_key<std::string>(item, "item", &json::is_string, where, "expected a string");
    if (!kind) return kind.error();
    // A given "item" decides alone: the other keys of the object are not read.
    if (*kind) return predefined(**kind, where);
    MenuItem result;
    auto text = item.find("text");
    if (text == item.end() || !text->is_string()) {
      return argument_error(operation_, where + ".text", "expected a string");
    }
    result.text = text->get<std::string>();
    if (auto failure = check_menu_text(result.text, operation_, where + ".text")) return *failure;
    auto id = optional_text(item, "id", where);
    if (!id) return id.error();
    result.id = std::move(*id);
    auto enabled = optional_key<bool>(item, "enabled", &json::is_boolean, where, "expected a boolean");
    if (!enabled) return enabled.error();
    result.enabled = enabled->value_or(true);
    auto checked = optional_key<bool>(item, "checked", &json::is_boolean, where, "expected a boolean");
    if (!checked) return checked.error();
    auto accelerator = optional_text(item, "accelerator", where);
    if (!accelerator) return accelerator.error();
    // Parsed only to refuse a bad shortcut; the text is kept as the page wrote it, and
    // describe_menu_item gives it back that way.
    if (*accelerator) {
      if (auto parsed = parse_accelerator(**accelerator); !parsed) {
        return argument_error(operation_, where + ".accelerator", parsed.error().message);
      }
    }
    result.accelerator = std::move(*accelerator);
    auto icon =
        optional_key<std::int64_t>(item, "icon", &json::is_number_integer, where, "expected an image's resource id");
    if (!icon) return icon.error();
    result.icon = *icon;
    // The presence of "checked" makes a check item, so false gives an unchecked one rather than a
    // normal one.
    if (*checked) {
      result.kind = MenuItem::Kind::Check;
      result.checked = **checked;
    }
    if (auto items = item.find("items"); items != item.end() && !items->is_null()) {
      if (*checked) return argument_error(operation_, where + ".checked", "a submenu cannot be checked");
      // depth counts the submenus already around this item. At depth 15 a submenu is still
      // accepted and its children are read at depth 16, where no further submenu is. This also
      // bounds the recursion.
      if (depth >= kMaxSubmenuDepth) {
        return argument_error(operation_, where + ".items",
                              "submenus nest at most " + std::to_string(kMaxSubmenuDepth) + " deep");
      }
      // this-> is needed because the local iterator hides the method of the same name. An empty
      // array still makes a submenu.
      auto children = this->items(*items, depth + 1, where + ".items");
      if (!children) return children.error();
      result.kind = MenuItem::Kind::Submenu;
      result.items = std::move(*children);
    }
    return result;
  }

  Result<MenuItem> predefined(const std::string& kind, const std::string& where) {
    MenuItem result;
    if (kind == "Separator") {
      // A separator has a Kind of its own and no PredefinedItem value, so it is tested apart from
      // the table.
      result.kind = MenuItem::Kind::Separator;
      return result;
    }
    for (const auto& [name, predefined] : kPredefinedItems) {
      if (name == kind) {
        result.kind = MenuItem::Kind::Predefined;
        result.predefined = predefined;
        return result;
      }
    }
    // Quoted only when short: the refusal is no echo of what a page sends.
    return argument_error(operation_, where + ".item",
                          kind.size() <= kMaxMenuText ? "unknown item \"" + kind + "\"" : "unknown item");
  }

  std::string_view operation_;
  std::size_t room_;
};

}  // namespace

Result<std::vector<MenuItem>> read_menu_items(const json& items, std::string_view operation, MenuPlace place,
                                              const std::string& where) {
  // The reader counts down from place.room for this call only; the caller has to subtract what the
  // page's menus already hold.
  return ItemReader(operation, place.room).items(items, place.depth, where);
}

Status check_menu_text(std::string_view text, std::string_view operation, const std::string& where) {
  if (characters(text) <= kMaxMenuText) return std::nullopt;
  return argument_error(operation, where, "longer than " + std::to_string(kMaxMenuText) + " characters");
}

std::size_t count_menu_items(const std::vector<MenuItem>& items) {
  std::size_t count = items.size();
  // A submenu counts itself and its contents, as the reader does with its room: two items, one of
  // them holding three, make 5.
  for (const auto& item : items) count += count_menu_items(item.items);
  return count;
}

std::string_view predefined_item_name(PredefinedItem item) {
  for (const auto& [name, predefined] : kPredefinedItems) {
    if (predefined == item) return name;
  }
  return "";
}

json describe_menu_item(const MenuItem& item) {
  switch (item.kind) {
    case MenuItem::Kind::Separator: return {{"item", "Separator"}};
    case MenuItem::Kind::Predefined: return {{"item", predefined_item_name(item.predefined)}};
    default: break;
  }
  // A missing id is written as an explicit null, which optional_key reads back as absent.
  json description{{"id", item.id ? json(*item.id) : json(nullptr)}, {"text", item.text}, {"enabled", item.enabled}};
  if (item.accelerator) description["accelerator"] = *item.accelerator;
  if (item.icon) description["icon"] = *item.icon;
  // Written for check items alone, because the mere presence of the key makes read produce a check
  // item.
  if (item.kind == MenuItem::Kind::Check) description["checked"] = item.checked;
  if (item.kind == MenuItem::Kind::Submenu) {
    json children = json::array();
    for (const auto& child : item.items) children.push_back(describe_menu_item(child));
    description["items"] = std::move(children);
  }
  return description;
}

}  // namespace shell
