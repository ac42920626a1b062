// Menu items as pages describe them: read, refused with where the fault is, and
// described back.
#include "shell/operations/menu_description.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using shell::MenuItem;

// Takes items from JSON to MenuItem and back, twice over. The sample has a submenu, an ordinary
// item, a separator, a checkable item and a predefined one, and the kind of each has to follow
// from the keys it carries.
TEST(MenuDescription, ReadsEachKindOfItemAndDescribesItBack) {
  const json items = json::parse(R"([
    {"text": "Game", "items": [
      {"id": "new", "text": "New Game", "accelerator": "CmdOrCtrl+N"},
      {"item": "Separator"},
      {"id": "sound", "text": "Sound", "checked": true, "enabled": false, "icon": 3}
    ]},
    {"item": "Quit"}
  ])");
  auto read = shell::read_menu_items(items, "menu.new");
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 2u);
  const MenuItem& game = (*read)[0];
  EXPECT_EQ(game.kind, MenuItem::Kind::Submenu);
  // The submenu was given no id, and reading it leaves the id unset instead of making one up.
  EXPECT_FALSE(game.id);
  ASSERT_EQ(game.items.size(), 3u);
  EXPECT_EQ(game.items[0].kind, MenuItem::Kind::Normal);
  EXPECT_EQ(game.items[0].accelerator, "CmdOrCtrl+N");
  EXPECT_EQ(game.items[1].kind, MenuItem::Kind::Separator);
  const MenuItem& sound = game.items[2];
  EXPECT_EQ(sound.kind, MenuItem::Kind::Check);
  EXPECT_TRUE(sound.checked);
  EXPECT_FALSE(sound.enabled);
  EXPECT_EQ(sound.icon, 3);
  EXPECT_EQ((*read)[1].kind, MenuItem::Kind::Predefined);
  EXPECT_EQ((*read)[1].predefined, shell::PredefinedItem::Quit);

  // What is described reads back as the same menu; defaults are spelled out.
  json described = json::array();
  for (const auto& item : *read) described.push_back(shell::describe_menu_item(item));
  // Keys the input left out are written with their defaults: no id becomes null, and enabled
  // becomes true.
  EXPECT_EQ(described[0]["id"], nullptr);
  EXPECT_EQ(described[0]["enabled"], true);
  // Compared as parsed JSON, so the order of the keys does not matter.
  EXPECT_EQ(described[0]["items"][2],
            json::parse(R"({"id": "sound", "text": "Sound", "checked": true, "enabled": false, "icon": 3})"));
  EXPECT_EQ(described[1], json::parse(R"({"item": "Quit"})"));
  // The description now holds a null id, so this reading also shows that null is taken as no id.
  auto again = shell::read_menu_items(described, "menu.new");
  ASSERT_TRUE(again);
  json redescribed = json::array();
  for (const auto& item : *again) redescribed.push_back(shell::describe_menu_item(item));
  // Compared with the first description and not with the input, which lacks the defaults spelled
  // out since.
  EXPECT_EQ(redescribed, described);
}

TEST(MenuDescription, RefusesBadItemsNamingWhereTheyAre) {
  // The path in a message grows with the nesting: `items[1].items[1].items` is the second item's
  // second child, whose own items is an object where an array is expected. For a submenu the mere
  // presence of `checked` is refused, even when it is false.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"text": "x"})", "invalid args `items` for command `menu.new`: expected an array of items"},
      {R"([42])", "invalid args `items[0]` for command `menu.new`: expected an object"},
      {R"([{"id": "a"}])", "invalid args `items[0].text` for command `menu.new`: expected a string"},
      {R"([{"text": 7}])", "invalid args `items[0].text` for command `menu.new`: expected a string"},
      {R"([{"text": "a", "id": 7}])", "invalid args `items[0].id` for command `menu.new`: expected a string"},
      {R"([{"text": "a", "enabled": "yes"}])",
       "invalid args `items[0].enabled` for command `menu.new`: expected a boolean"},
      {R"([{"text": "a", "checked": 1}])",
       "invalid args `items[0].checked` for command `menu.new`: expected a boolean"},
      {R"([{"text": "a", "icon": "cat.png"}])",
       "invalid args `items[0].icon` for command `menu.new`: expected an image's resource id"},
      {R"([{"text": "a", "accelerator": "Ctrl+Shift"}])",
       "invalid args `items[0].accelerator` for command `menu.new`: invalid accelerator \"Ctrl+Shift\": no key after "
       "the modifiers"},
      {R"([{"text": "a", "checked": false, "items": []}])",
       "invalid args `items[0].checked` for command `menu.new`: a submenu cannot be checked"},
      {R"([{"item": "Bogus"}])", "invalid args `items[0].item` for command `menu.new`: unknown item \"Bogus\""},
      {R"([{"item": 1}])", "invalid args `items[0].item` for command `menu.new`: expected a string"},
      {R"([{"text": "a"}, {"text": "b", "items": [{"item": "Separator"}, {"text": "c", "items": {}}]}])",
       "invalid args `items[1].items[1].items` for command `menu.new`: expected an array of items"},
      // A null kind is no kind: the item is then an ordinary one, and needs a text.
      {R"([{"item": null}])", "invalid args `items[0].text` for command `menu.new`: expected a string"},
  };
  for (const auto& [text, message] : cases) {
    auto read = shell::read_menu_items(json::parse(text), "menu.new");
    // Stops the test when the items were read after all, since there is then no error to look at.
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().message, message);
  }
}

// Builds JSON text from the inside out: nested(0) is an empty array, and each round wraps it in
// one more submenu. nested(2) is thus a submenu holding a submenu with no items.
std::string nested(int depth) {
  std::string items = "[]";
  for (int i = 0; i < depth; ++i) items = R"([{"text": "x", "items": )" + items + "}]";
  return items;
}

TEST(MenuDescription, HoldsItemsToTheLimits) {
  const std::string longest(shell::kMaxMenuText, 'w');
  const std::string longer = longest + "w";
  // Characters, not bytes: 256 two-byte characters are within the limit.
  std::string wide;
  for (std::size_t i = 0; i < shell::kMaxMenuText; ++i) wide += "\u00e9";
  // Exactly at the limit and one past it, so a limit that is off by one either way fails the test.
  const std::string deepest = nested(shell::kMaxSubmenuDepth);
  const std::string too_deep = nested(shell::kMaxSubmenuDepth + 1);
  // Text and id are both at their full length, as the limit holds for each by itself and not for
  // their sum.
  const std::string within = R"([{"text": ")" + longest + R"(", "id": ")" + longest + R"("}])";
  EXPECT_TRUE(shell::read_menu_items(json::parse(deepest), "menu.new"));
  EXPECT_TRUE(shell::read_menu_items(json::parse(within), "menu.new"));
  EXPECT_TRUE(shell::read_menu_items(json::parse(R"([{"text": ")" + wide + R"("}])"), "menu.new"));

  // With a limit of 16 this is `items[0]` followed by 16 times `.items[0]`, which names the 17th
  // submenu. The case below adds `.items`, because the fault is reported at the list that would go
  // too deep.
  const std::string deep_path = "items[0]" + [] {
    std::string path;
    for (std::size_t i = 1; i < shell::kMaxSubmenuDepth + 1; ++i) path += ".items[0]";
    return path;
  }();
  // The accelerator is 262 characters long, the five of "Ctrl+" and 257 more, and is refused for
  // its length before its syntax. An unknown item this long is not quoted back in the message,
  // unlike the short "Bogus" above.
  const std::pair<std::string, std::string> cases[] = {
      {R"([{"text": ")" + longer + R"("}])",
       "invalid args `items[0].text` for command `menu.new`: longer than 256 characters"},
      {R"([{"text": "a", "id": ")" + longer + R"("}])",
       "invalid args `items[0].id` for command `menu.new`: longer than 256 characters"},
      {R"([{"text": "a", "accelerator": "Ctrl+)" + longer + R"("}])",
       "invalid args `items[0].accelerator` for command `menu.new`: longer than 256 characters"},
      {R"([{"item": ")" + longer + R"("}])", "invalid args `items[0].item` for command `menu.new`: unknown item"},
      {too_deep, "invalid args `" + deep_path + ".items` for command `menu.new`: submenus nest at most 16 deep"},
  };
  for (const auto& [text, message] : cases) {
    auto read = shell::read_menu_items(json::parse(text), "menu.new");
    // Only the start of the text is printed, as these cases run to hundreds of characters.
    ASSERT_FALSE(read) << text.substr(0, 80);
    EXPECT_EQ(read.error().message, message);
  }

  // Room counts every item, those of submenus too.
  const json three = json::parse(R"([{"text": "a", "items": [{"text": "b"}]}, {"item": "Copy"}])");
  // The braces hold the depth already reached and the room left. The items a, b and Copy make
  // three, so room for 3 is just enough and room for 2 is one short.
  EXPECT_TRUE(shell::read_menu_items(three, "menu.new", {0, 3}));
  auto over = shell::read_menu_items(three, "menu.new", {0, 2});
  ASSERT_FALSE(over);
  // The message gives the limit for the whole page, 4096, and not the room of 2 passed in.
  EXPECT_EQ(over.error().message, "menu.new: a page's menus hold at most 4096 items in all");
  // Items read under submenus start deeper.
  EXPECT_FALSE(shell::read_menu_items(json::parse(nested(1)), "menu.append", {shell::kMaxSubmenuDepth, 10}));
}

}  // namespace
