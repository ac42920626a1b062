// Shortcuts as pages write them, read into modifiers and a key.
#include "shell/operations/accelerator.h"

#include <gtest/gtest.h>

namespace {

using shell::Accelerator;

// The expected flags stand for Ctrl, Shift, Alt and Super, then the key's name. "CmdOrCtrl" sets
// the first, while "Cmd" alone sets the fourth. Letters come out in lower case and function keys
// in upper, so "f24" gives "F24". In "Ctrl++" the first plus separates and the second is the key,
// named "plus".
TEST(Accelerator, ReadsModifiersAndKeys) {
  const std::pair<const char*, Accelerator> cases[] = {
      {"CmdOrCtrl+Shift+N", {true, true, false, false, "n"}},
      {"commandorcontrol+z", {true, false, false, false, "z"}},
      {"Ctrl+H", {true, false, false, false, "h"}},
      {"F2", {false, false, false, false, "F2"}},
      {"f24", {false, false, false, false, "F24"}},
      {"Super+Space", {false, false, false, true, "space"}},
      {"Cmd+Enter", {false, false, false, true, "Return"}},
      {"Control+Alt+Delete", {true, false, true, false, "Delete"}},
      {"Ctrl++", {true, false, false, false, "plus"}},
      {"Ctrl+-", {true, false, false, false, "minus"}},
      {"Shift+PageDown", {false, true, false, false, "Page_Down"}},
      {"Esc", {false, false, false, false, "Escape"}},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = shell::parse_accelerator(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error().message;
    EXPECT_EQ(*parsed, expected) << text;
  }
}

// Each message quotes the whole text, then the part at fault. Parts before the last must be
// modifiers, so "Ctrl+H+J" fails on "H", not on "J". "Option" counts as a repeat of "Alt". F0 and
// F25 lie just outside the function keys accepted.
TEST(Accelerator, RefusesWhatNamesNoOneKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "invalid accelerator \"\": no key"},
      {"Ctrl+", "invalid accelerator \"Ctrl+\": no key"},
      {"Ctrl+Shift", "invalid accelerator \"Ctrl+Shift\": no key after the modifiers"},
      {"Alt+Option+1", "invalid accelerator \"Alt+Option+1\": \"Option\" given twice"},
      {"Ctrl+H+J", "invalid accelerator \"Ctrl+H+J\": unknown modifier \"H\""},
      {"Hyper+X", "invalid accelerator \"Hyper+X\": unknown modifier \"Hyper\""},
      {"Ctrl+F0", "invalid accelerator \"Ctrl+F0\": unknown key \"F0\""},
      {"F25", "invalid accelerator \"F25\": unknown key \"F25\""},
      {"Ctrl+Ä", "invalid accelerator \"Ctrl+Ä\": unknown key \"Ä\""},
      {"Ctrl+Enterprise", "invalid accelerator \"Ctrl+Enterprise\": unknown key \"Enterprise\""},
  };
  for (const auto& [text, message] : cases) {
    auto parsed = shell::parse_accelerator(text);
    // Stops the test here, since error() below needs a failed parse.
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().message, message);
  }
}

}  // namespace
