// The edits pages make to a menu: refusals that leave the menu as it was, the
// limits held across calls, and what each edit reports as changed.
#include "shell/operations/menu_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using nlohmann::json;
using shell::MenuChange;

// A page with one menu and image 7; `other_items` stand for its other menus.
struct Page {
  shell::MenuModel menu;
  std::size_t other_items = 0;
  std::set<std::int64_t> kept_icons;
  MenuChange change;

  shell::CommandResult call(std::string_view name, const json& args) {
    const auto edits = shell::menu_edits();
    const auto edit = std::find_if(edits.begin(), edits.end(), [&](const auto& each) { return each.name == name; });
    EXPECT_NE(edit, edits.end()) << name;
    const shell::MenuEditContext context{other_items + menu.size(), [this](std::int64_t id) -> shell::Status {
                                           if (id != 7) return shell::Error{"unknown resource " + std::to_string(id)};
                                           kept_icons.insert(id);
                                           return std::nullopt;
                                         }};
    shell::MenuCall call{name, menu, args, context};
    auto result = edit->run(call);
    change = call.change;
    return result;
  }

  json items() { return *call("menu.items", json::object()); }
};

Page game_page() {
  Page page;
  const auto added = page.call("menu.append", json::parse(R"({"items": [{"text": "Game", "id": "game", "items": [
      {"id": "leaf", "text": "Hint"}, {"id": "sound", "text": "Sound", "checked": true}]}]})"));
  EXPECT_TRUE(added) << added.error().message;
  return page;
}

TEST(MenuEdits, RefusesBadCallsAndLeavesTheMenuAsItWas) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(["menu.append", {"item": {"text": "a"}, "items": null}])",
       "invalid args `items` for command `menu.append`: expected either `items` or one `item`"},
      {R"(["menu.append", {}])",
       "invalid args `items` for command `menu.append`: expected either `items` or one `item`"},
      {R"(["menu.append", {"items": null}])",
       "invalid args `items` for command `menu.append`: expected an array of items"},
      {R"(["menu.prepend", {"item": null}])", "invalid args `item[0]` for command `menu.prepend`: expected an object"},
      {R"(["menu.append", {"id": "missing", "items": []}])", "menu.append: no item \"missing\" in the menu"},
      {R"(["menu.append", {"id": "leaf", "items": []}])", "menu.append: the item \"leaf\" is not a submenu"},
      {R"(["menu.append", {"items": [{"text": "a", "icon": 8}]}])", "menu.append: icon: unknown resource 8"},
      {R"(["menu.insert", {"position": 2, "items": []}])",
       "invalid args `position` for command `menu.insert`: expected 0 to 1"},
      {R"(["menu.remove_at", {"id": "game", "position": 2}])",
       "invalid args `position` for command `menu.remove_at`: expected 0 to 1"},
      {R"(["menu.set_checked", {"id": "leaf", "checked": true}])", "menu.set_checked: not a check item"},
      {R"(["menu.set_checked", {"id": "sound", "checked": 1}])",
       "invalid args `checked` for command `menu.set_checked`: expected a boolean"},
      {R"(["menu.set_icon", {"id": "leaf", "icon": 8}])", "menu.set_icon: unknown resource 8"},
      {R"(["menu.set_accelerator", {"id": "leaf", "accelerator": "Ctrl+Nope"}])",
       "invalid args `accelerator` for command `menu.set_accelerator`: invalid accelerator \"Ctrl+Nope\": unknown key "
       "\"Nope\""},
  };
  for (const auto& [text, message] : cases) {
    Page page = game_page();
    const json before = page.items();
    const json call = json::parse(text);
    auto result = page.call(call[0].get<std::string>(), call[1]);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().message, message);
    EXPECT_EQ(page.items(), before) << text;
    EXPECT_EQ(page.change.kind, MenuChange::Kind::Nothing) << text;
  }
}

TEST(MenuEdits, LongTextsAreRefusedWithoutEchoingThem) {
  const std::string long_text(100000, 'x');
  Page page = game_page();
  for (const char* name : {"menu.get", "menu.text", "menu.remove"}) {
    auto result = page.call(name, {{"id", long_text}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              "invalid args `id` for command `" + std::string(name) + "`: longer than 256 characters");
  }
  auto renamed = page.call("menu.set_text", {{"id", "leaf"}, {"text", long_text}});
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().message, "invalid args `text` for command `menu.set_text`: longer than 256 characters");
}

TEST(MenuEdits, SubmenusNestNoDeeperThanTheLimitAcrossCalls) {
  Page page;
  std::string deepest;
  int levels = 0;
  // Three levels a call, each under the deepest submenu so far.
  for (int call = 0; call < 10; ++call) {
    json items = json::array();
    for (int level = 2; level >= 0; --level) {
      const std::string id = "level" + std::to_string(levels + level);
      items = json::array({{{"id", id}, {"text", id}, {"items", items}}});
    }
    json args{{"items", items}};
    if (!deepest.empty()) args["id"] = deepest;
    if (!page.call("menu.append", args)) break;
    levels += 3;
    deepest = "level" + std::to_string(levels - 1);
  }
  EXPECT_EQ(levels, 15);
  // One more level fits; a second does not.
  EXPECT_TRUE(page.call("menu.append",
                        {{"id", deepest}, {"item", {{"id", "sixteen"}, {"text", "16"}, {"items", json::array()}}}}));
  auto deeper = page.call("menu.append", {{"id", "sixteen"}, {"item", {{"text", "17"}, {"items", json::array()}}}});
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error().message,
            "invalid args `item[0].items` for command `menu.append`: submenus nest at most 16 deep");
  // Items, not submenus, may still go into the deepest one.
  EXPECT_TRUE(page.call("menu.append", {{"id", "sixteen"}, {"item", {{"text", "leaf"}}}}));
}

TEST(MenuEdits, ThePagesMenusTogetherHoldNoMoreThanTheLimit) {
  Page page = game_page();
  EXPECT_EQ(page.menu.size(), 3u);
  page.other_items = shell::kMaxPageMenuItems - 4;
  auto two = page.call("menu.append", {{"items", {{{"text", "a"}}, {{"text", "b"}}}}});
  ASSERT_FALSE(two);
  EXPECT_EQ(two.error().message, "menu.append: a page's menus hold at most 4096 items in all");
  EXPECT_TRUE(page.call("menu.append", {{"item", {{"text", "a"}}}}));
  EXPECT_FALSE(page.call("menu.append", {{"item", {{"text", "b"}}}}));
  // Removing a submenu frees its items too.
  EXPECT_TRUE(page.call("menu.remove", {{"id", "game"}}));
  EXPECT_EQ(page.menu.size(), 1u);
  EXPECT_TRUE(page.call("menu.append", {{"items", {{{"text", "a"}}, {{"text", "b"}}, {{"text", "c"}}}}}));
}

TEST(MenuEdits, ReportWhatTheyChanged) {
  Page page = game_page();
  EXPECT_EQ(page.change.kind, MenuChange::Kind::List);
  EXPECT_EQ(page.change.list, &page.menu.items());
  ASSERT_TRUE(page.call("menu.set_checked", {{"id", "sound"}, {"checked", false}}));
  EXPECT_EQ(page.change.kind, MenuChange::Kind::Item);
  EXPECT_EQ(page.change.item, &page.menu.find("sound")->item());
  EXPECT_FALSE(page.change.item->checked);
  ASSERT_TRUE(page.call("menu.set_enabled", {{"id", "leaf"}, {"enabled", false}}));
  EXPECT_EQ(page.change.item, &page.menu.find("leaf")->item());
  // A text, an accelerator or an icon changes the item's entry alone.
  ASSERT_TRUE(page.call("menu.set_icon", {{"id", "leaf"}, {"icon", 7}}));
  EXPECT_EQ(page.change.kind, MenuChange::Kind::Entry);
  EXPECT_EQ(page.change.item, &page.menu.find("leaf")->item());
  ASSERT_TRUE(page.call("menu.set_text", {{"id", "sound"}, {"text", "Sound"}}));
  EXPECT_EQ(page.change.kind, MenuChange::Kind::Entry);
  EXPECT_EQ(page.change.item, &page.menu.find("sound")->item());
  ASSERT_TRUE(page.call("menu.set_accelerator", {{"id", "game"}, {"accelerator", "F2"}}));
  EXPECT_EQ(page.change.kind, MenuChange::Kind::Entry);
  EXPECT_EQ(page.change.item, &page.menu.find("game")->item());
  EXPECT_EQ(page.kept_icons, std::set<std::int64_t>{7});
  EXPECT_EQ(*page.call("menu.get", {{"id", "leaf"}}),
            json::parse(R"({"id": "leaf", "text": "Hint", "enabled": false, "icon": 7})"));
  EXPECT_EQ(page.change.kind, MenuChange::Kind::Nothing);
}

}  // namespace
