// The state file that reopens a window as the player left it: what the reader
// accepts, what it turns away, and the file on disk.
#include "shell/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kGood = "[Window]\nwidth=1024\nheight=700\nx=40\ny=-20\nmaximized=true\nzoom=125\nmuted=true\n";

TEST(WindowState, ReadsWhatItWrites) {
  const auto state = shell::parse_window_state(kGood);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->normal.size.width, 1024);
  EXPECT_EQ(state->normal.size.height, 700);
  ASSERT_TRUE(state->normal.position);
  EXPECT_EQ(state->normal.position->x, 40);
  EXPECT_EQ(state->normal.position->y, -20);
  EXPECT_TRUE(state->maximized);
  EXPECT_EQ(state->zoom_percent, 125);
  EXPECT_TRUE(state->muted);
  EXPECT_EQ(shell::format_window_state(*state), kGood);
}

TEST(WindowState, PositionIsOptional) {
  shell::WindowState placed_by_the_system;
  placed_by_the_system.normal.size = {900, 650};
  const auto state = shell::parse_window_state(shell::format_window_state(placed_by_the_system));
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->normal.position);
  EXPECT_EQ(state->normal.size.width, 900);
}

TEST(WindowState, TurnsAwayDamagedAndHostileFiles) {
  constexpr char kWithNul[] =
      "[Window]\nwidth=10\0"
      "24\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n";
  const std::string base = "width=1024\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not a key file",
       "\x7f"
       "ELF\x02\x01\x01"},
      {"no group", base},
      {"another group", "[View]\n" + base},
      {"truncated", std::string(kGood).substr(0, 40)},
      {"a key missing", "[Window]\nwidth=1024\nheight=700\nmaximized=false\nzoom=100\n"},
      {"only x", "[Window]\n" + base + "x=10\n"},
      {"zero width", "[Window]\nwidth=0\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n"},
      {"negative height", "[Window]\nwidth=1024\nheight=-700\nmaximized=false\nzoom=100\nmuted=false\n"},
      {"huge width", "[Window]\nwidth=2147483647\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n"},
      {"overflowing width",
       "[Window]\nwidth=99999999999999999999\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n"},
      {"position beyond X11", "[Window]\n" + base + "x=40000\ny=0\n"},
      {"width as text", "[Window]\nwidth=wide\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n"},
      {"width as a fraction", "[Window]\nwidth=1024.5\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n"},
      {"zoom off the steps", "[Window]\nwidth=1024\nheight=700\nmaximized=false\nzoom=120\nmuted=false\n"},
      {"zoom of zero", "[Window]\nwidth=1024\nheight=700\nmaximized=false\nzoom=0\nmuted=false\n"},
      {"zoom beyond the steps", "[Window]\nwidth=1024\nheight=700\nmaximized=false\nzoom=5000\nmuted=false\n"},
      {"boolean as a word", "[Window]\nwidth=1024\nheight=700\nmaximized=yes\nzoom=100\nmuted=false\n"},
      {"a NUL inside", std::string(kWithNul, sizeof kWithNul - 1)},
  };
  for (const auto& bad : cases) {
    EXPECT_FALSE(shell::parse_window_state(bad.text)) << bad.what;
  }
}

class StateFile : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/window-state-XXXXXX";
    ASSERT_TRUE(mkdtemp(name));
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_F(StateFile, WritesIntoAPrivateFolderAndReadsBack) {
  const fs::path path = folder_ / "state" / "com.example.app" / "window-main.ini";
  auto state = shell::parse_window_state(kGood);
  ASSERT_TRUE(state);
  ASSERT_FALSE(shell::write_window_state(path, *state));
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  state->zoom_percent = 67;
  ASSERT_FALSE(shell::write_window_state(path, *state));  // replaces the file whole
  const auto read = shell::read_window_state(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->zoom_percent, 67);
  // Nothing is left behind from the temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(StateFile, ReadsNothingFromWhatIsNotAStateFile) {
  EXPECT_FALSE(shell::read_window_state(folder_ / "missing"));
  EXPECT_FALSE(shell::read_window_state(folder_));  // a folder
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(shell::read_window_state(fifo));  // and does not wait for a writer
  const fs::path big = folder_ / "big";
  std::ofstream(big) << kGood << std::string(8192, '#') << "\n";
  EXPECT_FALSE(shell::read_window_state(big));
}

TEST_F(StateFile, ReportsAFolderItCannotMake) {
  const fs::path blocker = folder_ / "file";
  std::ofstream(blocker) << "not a folder";
  const auto failure = shell::write_window_state(blocker / "app" / "window-main.ini", shell::WindowState{});
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->message.find(blocker.string()), std::string::npos) << failure->message;
}

}  // namespace
