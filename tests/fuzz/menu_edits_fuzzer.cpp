// A page's menu edited as pages send it: each line of the input is a call's
// JSON, {"name": "menu.append", "args": {...}}, decoded as the bridge decodes
// it; "menu.new" makes the menu afresh and every other name is one of the
// menu's edits. Images 1 to 3 exist. Nothing crashes, and after every call the
// menu keeps its limits (depth, items, texts), counts its items right, and
// describes itself as what reads back as the same menu.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "shell/bridge/bridge_messages.h"
#include "shell/operations/menu_edits.h"

namespace {

using nlohmann::json;

std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void check_items(const std::vector<shell::MenuItem>& items, std::size_t depth) {
  for (const auto& item : items) {
    FUZZ_CHECK(characters(item.text) <= shell::kMaxMenuText);
    FUZZ_CHECK(!item.id || characters(*item.id) <= shell::kMaxMenuText);
    FUZZ_CHECK(!item.accelerator || shell::parse_accelerator(*item.accelerator));
    FUZZ_CHECK(!item.icon || (*item.icon >= 1 && *item.icon <= 3));
    if (item.kind == shell::MenuItem::Kind::Submenu) FUZZ_CHECK(depth < shell::kMaxSubmenuDepth);
    if (item.kind != shell::MenuItem::Kind::Submenu) FUZZ_CHECK(item.items.empty());
    check_items(item.items, depth + 1);
  }
}

void check_menu(const shell::MenuModel& menu) {
  FUZZ_CHECK(menu.size() == shell::count_menu_items(menu.items()));
  FUZZ_CHECK(menu.size() <= shell::kMaxPageMenuItems);
  check_items(menu.items(), 0);
  json described = json::array();
  for (const auto& item : menu.items()) described.push_back(shell::describe_menu_item(item));
  auto again = shell::read_menu_items(described, "menu.new");
  FUZZ_CHECK(again);
  json redescribed = json::array();
  for (const auto& item : *again) redescribed.push_back(shell::describe_menu_item(item));
  FUZZ_CHECK(redescribed == described);
  FUZZ_CHECK(!shell::to_json_text(described).empty());
}

const shell::MenuEdit* find_edit(std::string_view name) {
  for (const auto& edit : shell::menu_edits()) {
    if (edit.name == name) return &edit;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  shell::MenuModel menu;
  const auto use_icon = [](std::int64_t id) -> shell::Status {
    if (id < 1 || id > 3) return shell::Error{"unknown resource " + std::to_string(id)};
    return std::nullopt;
  };
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    auto request = shell::decode_request(input.substr(start, end - start));
    start = end + 1;
    if (!request) continue;
    const shell::MenuEditContext context{menu.size(), use_icon};
    if (request->name == "menu.new") {
      auto items = request->args.find("items");
      auto made = shell::new_menu_model(items == request->args.end() ? json(nullptr) : *items, "menu.new", context);
      if (made) menu = std::move(*made);
    } else if (const shell::MenuEdit* edit = find_edit(request->name)) {
      const json before = menu.items().empty() ? json() : shell::describe_menu_item(menu.items().front());
      shell::MenuCall call{edit->name, menu, request->args, context};
      auto result = edit->run(call);
      // A refusal changes nothing and says so in a bounded text.
      if (!result) {
        FUZZ_CHECK(call.change.kind == shell::MenuChange::Kind::Nothing);
        FUZZ_CHECK(result.error().message.size() < 4096);
        FUZZ_CHECK(before == (menu.items().empty() ? json() : shell::describe_menu_item(menu.items().front())));
      }
    }
    check_menu(menu);
  }
  return 0;
}
