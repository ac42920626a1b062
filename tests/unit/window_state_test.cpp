// The state file that reopens a window as the player left it: what the reader
// accepts, what it turns away, and the file on disk.
#include "shell/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The key order and the final newline matter: the formatter's output is compared with this text
// byte for byte. The negative y is a valid position, unlike a negative size.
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

// Only the size is set, so this also requires the default zoom to be one the parser accepts;
// otherwise the state would not read back.
TEST(WindowState, PositionIsOptional) {
  shell::WindowState placed_by_the_system;
  placed_by_the_system.normal.size = {900, 650};
  const auto state = shell::parse_window_state(shell::format_window_state(placed_by_the_system));
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->normal.position);
  EXPECT_EQ(state->normal.size.width, 900);
}

// One bad value turns away the whole text: the parser returns no state rather than a partly filled
// one or one with values pulled into range.
TEST(WindowState, TurnsAwayDamagedAndHostileFiles) {
  // The literal is split after \0 because "\024" would be read as a single octal escape. It is an
  // array so that sizeof counts past the NUL, and the case takes one off for the terminator.
  constexpr char kWithNul[] =
      "[Window]\nwidth=10\0"
      "24\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n";
  // A valid set of keys without its group header. The cases put a header in front and may append
  // keys, which works because the text ends in a newline.
  const std::string base = "width=1024\nheight=700\nmaximized=false\nzoom=100\nmuted=false\n";
  // The truncated case keeps 40 characters of kGood, which end in the middle of the y line at
  // "y=-2", so maximized, zoom and muted are absent. In "only x" every required key is there, but
  // half a position is refused.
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

// Gives each test a new folder of its own under /tmp, so tests can run side by side and leave
// nothing for the next one.
class StateFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/window-state-XXXXXX";
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // folder_.
    ASSERT_TRUE(mkdtemp(name));
    folder_ = name;
  }
  // Symbolic links made by a test are removed as links; remove_all does not follow them.
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_F(StateFile, WritesIntoAPrivateFolderAndReadsBack) {
  // Neither "state" nor "com.example.app" exists yet, so the write has to create both levels.
  const fs::path path = folder_ / "state" / "com.example.app" / "window-main.ini";
  auto state = shell::parse_window_state(kGood);
  ASSERT_TRUE(state);
  // The writer returns a failure or nothing, so false here means that it succeeded.
  ASSERT_FALSE(shell::write_window_state(path, *state));
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  state->zoom_percent = 67;
  ASSERT_FALSE(shell::write_window_state(path, *state));  // replaces the file whole
  const auto read = shell::read_window_state(path);
  // There are two layers to check: the outer one is false on an error, the inner one when there is
  // no state to read.
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->zoom_percent, 67);
  // Nothing is left behind from the temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(StateFile, ReadsNothingFromWhatIsNotAStateFile) {
  const fs::path fifo = folder_ / "fifo";
  // Nobody ever opens the other end, so a plain blocking open for reading would hang the test
  // here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = folder_ / "big";
  // The text starts with a complete valid state, so accepting just the beginning of the file would
  // fail this test. The temporary stream closes at the end of the statement, which puts the data
  // on disk before the read.
  std::ofstream(big) << kGood << std::string(8192, '#') << "\n";
  // A FIFO is not waited on; a folder missing, and one inside it, are a first start.
  for (const fs::path& path : {folder_ / "missing", folder_ / "missing" / "file", folder_, fifo, big}) {
    const auto read = shell::read_window_state(path);
    // These paths count as having no state, not as errors: the outer result holds a value and the
    // inner one is empty.
    ASSERT_TRUE(read) << path << ": " << read.error().message;
    EXPECT_FALSE(*read) << path;
  }
}

// A link in the place of the program's folder or of its file is left as it
// is, and so is what it points to; a link higher up is the user's and is used.
TEST_F(StateFile, LeavesLinksInItsOwnPlacesAlone) {
  const fs::path elsewhere = folder_ / "elsewhere";
  fs::create_directory(elsewhere);
  // Set explicitly, whatever the umask, and wider than the 0700 and 0600 the writer gives its own
  // folder and file. A permission change made through a link would therefore show in the checks
  // below.
  fs::permissions(elsewhere, fs::perms(0755));
  std::ofstream(elsewhere / "window-main.ini") << kGood;
  fs::permissions(elsewhere / "window-main.ini", fs::perms(0644));
  // Two layouts are tried: here the folder holding the file is a link, while linked_file below is
  // a link inside a real folder.
  const fs::path linked_folder = folder_ / "state" / "app";
  fs::create_directories(linked_folder.parent_path());
  fs::create_directory_symlink(elsewhere, linked_folder);
  const fs::path linked_file = folder_ / "real" / "window-main.ini";
  fs::create_directories(linked_file.parent_path());
  fs::create_symlink(elsewhere / "window-main.ini", linked_file);

  for (const fs::path& path : {linked_folder / "window-main.ini", linked_file}) {
    const auto read = shell::read_window_state(path);
    ASSERT_FALSE(read) << path;
    EXPECT_NE(read.error().message.find("symbolic link"), std::string::npos) << read.error().message;
    const auto failure = shell::write_window_state(path, shell::WindowState{});
    ASSERT_TRUE(failure) << path;
    EXPECT_NE(failure->message.find("symbolic link"), std::string::npos) << failure->message;
  }
  // Renaming a new file over linked_file would leave a regular file in its place, so the links
  // themselves are checked as well as their target.
  EXPECT_TRUE(fs::is_symlink(linked_folder));
  EXPECT_TRUE(fs::is_symlink(linked_file));
  EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(elsewhere / "window-main.ini").permissions(), fs::perms(0644));
  std::ifstream kept(elsewhere / "window-main.ini");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), kGood);
  // One entry means that no temporary file was left in the target either. This has to come before
  // the part below, which adds "app" to the same folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);

  // Here the link stands above the program's folder, so the write goes through it and creates
  // "app" inside elsewhere.
  const fs::path linked_above = folder_ / "home-link";
  fs::create_directory_symlink(elsewhere, linked_above);
  const fs::path beyond = linked_above / "app" / "window-main.ini";
  ASSERT_FALSE(shell::write_window_state(beyond, *shell::parse_window_state(kGood)));
  const auto read = shell::read_window_state(beyond);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(fs::status(elsewhere / "app").permissions(), fs::perms::owner_all);
}

// The parent path runs through a regular file, so no folder can be created under it, and the
// message must name the path concerned.
TEST_F(StateFile, ReportsAFolderItCannotMake) {
  const fs::path blocker = folder_ / "file";
  std::ofstream(blocker) << "not a folder";
  const auto failure = shell::write_window_state(blocker / "app" / "window-main.ini", shell::WindowState{});
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->message.find(blocker.string()), std::string::npos) << failure->message;
}

}  // namespace
