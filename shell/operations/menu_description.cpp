#include "shell/operations/menu_description.h"

#include <utility>

#include "shell/bridge/bridge.h"

namespace shell {
namespace {

using nlohmann::json;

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

// A key that may be absent or null, else must be of the right type.
template <typename T, typename Check>
Result<std::optional<T>> optional_key(const json& item, const char* key, Check is_type, std::string_view operation,
                                      const std::string& where, const char* expected) {
  auto found = item.find(key);
  if (found == item.end() || found->is_null()) return std::optional<T>{};
  if (!((*found).*is_type)()) return argument_error(operation, where + "." + key, expected);
  return std::optional<T>{found->get<T>()};
}

Result<MenuItem> read_item_kind(const json& item, std::string_view operation, const std::string& where) {
  auto kind = optional_key<std::string>(item, "item", &json::is_string, operation, where, "expected a string");
  if (!kind) return kind.error();
  MenuItem result;
  if (**kind == "Separator") {
    result.kind = MenuItem::Kind::Separator;
    return result;
  }
  for (const auto& [name, predefined] : kPredefinedItems) {
    if (name == **kind) {
      result.kind = MenuItem::Kind::Predefined;
      result.predefined = predefined;
      return result;
    }
  }
  return argument_error(operation, where + ".item", "unknown item \"" + **kind + "\"");
}

Result<MenuItem> read_item(const json& item, std::string_view operation, const std::string& where) {
  if (!item.is_object()) return argument_error(operation, where, "expected an object");
  if (item.contains("item")) return read_item_kind(item, operation, where);
  MenuItem result;
  auto text = item.find("text");
  if (text == item.end() || !text->is_string()) return argument_error(operation, where + ".text", "expected a string");
  result.text = text->get<std::string>();
  auto id = optional_key<std::string>(item, "id", &json::is_string, operation, where, "expected a string");
  if (!id) return id.error();
  result.id = *id;
  auto enabled = optional_key<bool>(item, "enabled", &json::is_boolean, operation, where, "expected a boolean");
  if (!enabled) return enabled.error();
  result.enabled = enabled->value_or(true);
  auto checked = optional_key<bool>(item, "checked", &json::is_boolean, operation, where, "expected a boolean");
  if (!checked) return checked.error();
  auto accelerator =
      optional_key<std::string>(item, "accelerator", &json::is_string, operation, where, "expected a string");
  if (!accelerator) return accelerator.error();
  if (*accelerator) {
    if (auto parsed = parse_accelerator(**accelerator); !parsed) {
      return argument_error(operation, where + ".accelerator", parsed.error().message);
    }
  }
  result.accelerator = *accelerator;
  auto icon = optional_key<std::int64_t>(item, "icon", &json::is_number_integer, operation, where,
                                         "expected an image's resource id");
  if (!icon) return icon.error();
  result.icon = *icon;
  if (*checked) {
    result.kind = MenuItem::Kind::Check;
    result.checked = **checked;
  }
  if (auto items = item.find("items"); items != item.end() && !items->is_null()) {
    if (*checked) return argument_error(operation, where + ".checked", "a submenu cannot be checked");
    auto children = read_menu_items(*items, operation, where + ".items");
    if (!children) return children.error();
    result.kind = MenuItem::Kind::Submenu;
    result.items = std::move(*children);
  }
  return result;
}

}  // namespace

Result<std::vector<MenuItem>> read_menu_items(const json& items, std::string_view operation, const std::string& where) {
  if (!items.is_array()) return argument_error(operation, where, "expected an array of items");
  std::vector<MenuItem> result;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto item = read_item(items[i], operation, where + "[" + std::to_string(i) + "]");
    if (!item) return item.error();
    result.push_back(std::move(*item));
  }
  return result;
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
  json description{{"id", item.id ? json(*item.id) : json(nullptr)}, {"text", item.text}, {"enabled", item.enabled}};
  if (item.accelerator) description["accelerator"] = *item.accelerator;
  if (item.icon) description["icon"] = *item.icon;
  if (item.kind == MenuItem::Kind::Check) description["checked"] = item.checked;
  if (item.kind == MenuItem::Kind::Submenu) {
    json children = json::array();
    for (const auto& child : item.items) children.push_back(describe_menu_item(child));
    description["items"] = std::move(children);
  }
  return description;
}

}  // namespace shell
