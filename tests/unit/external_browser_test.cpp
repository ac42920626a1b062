// The opener for real: child processes of a fake xdg-open first on PATH, and of
// the system's own xdg-open handing the URL to a fake browser.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "inheriting_processes.h"
#include "src/external_links.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets environment variables (nullopt: unsets) and puts them back at the end of a test.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) set(name, value);
  }

 private:
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

struct Record {
  int pid = 0;
  std::vector<std::string> arguments;
};

// A program that writes its argument list to <folder>/records/<its pid>.
class Recorder {
 public:
  Recorder() : folder_(fs::temp_directory_path() / ("corvadel-opener-" + std::to_string(getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(records());
    const std::string record = records().string() + "/$$";
    std::ofstream(program()) << "#!/bin/sh\n"
                                "# The argument count, then each argument, NUL-terminated; renamed when complete.\n"
                                "{ printf '%s\\0' \"$#\"; [ $# -eq 0 ] || printf '%s\\0' \"$@\"; } > "
                             << record << ".part && mv " << record << ".part " << record << "\n";
    fs::permissions(program(), fs::perms::owner_all);
  }
  ~Recorder() { fs::remove_all(folder_); }

  fs::path folder() const { return folder_; }
  fs::path program() const { return folder_ / "xdg-open"; }
  fs::path records() const { return folder_ / "records"; }

  // Waits until `count` programs have recorded their arguments, and returns those records.
  std::vector<Record> wait_for(std::size_t count) const {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      auto found = read();
      if (found.size() >= count) return found;
      std::this_thread::sleep_for(10ms);
    }
    return read();
  }

  std::vector<Record> take(std::size_t count) {
    auto found = wait_for(count);
    for (const auto& entry : fs::directory_iterator(records())) fs::remove(entry.path());
    return found;
  }

 private:
  std::vector<Record> read() const {
    std::vector<Record> found;
    for (const auto& entry : fs::directory_iterator(records())) {
      if (entry.path().extension() == ".part") continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::string count;
      std::getline(file, count, '\0');
      Record record{std::stoi(entry.path().filename()), {}};
      for (std::string argument; std::getline(file, argument, '\0');) record.arguments.push_back(argument);
      EXPECT_EQ(record.arguments.size(), std::stoul(count));
      found.push_back(record);
    }
    return found;
  }

  fs::path folder_;
};

char process_state(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto end_of_name = text.rfind(')');
  return end_of_name == std::string::npos || end_of_name + 2 >= text.size() ? '\0' : text[end_of_name + 2];
}

// Our children that have ended without being reaped.
std::vector<int> zombie_children() {
  std::vector<int> zombies;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) continue;
    std::istringstream fields(text.substr(end_of_name + 1));
    char state = 0;
    int parent = 0;
    fields >> state >> parent;
    if (state == 'Z' && parent == getpid()) zombies.push_back(std::stoi(name));
  }
  return zombies;
}

// What the opener hands over, whatever the rate: the limit has a test of its own.
corvadel::TokenBucket no_limit(1 << 20, 1ns);

void open_unlimited(std::string_view url) { corvadel::start_url_opener(url, no_limit); }

class Opener : public ::testing::Test {
 protected:
  Recorder recorder;
  ScopedEnvironment path{{{"PATH", recorder.folder().string() + ":" + std::getenv("PATH")}}};
};

TEST_F(Opener, HandsOverAnHttpUrlAsOneArgumentAsReceived) {
  // One call at a time, each ended by a URL that is opened: a refused text
  // before it would have been recorded too.
  const struct {
    std::string text;
    std::vector<std::string> refused_before;
  } cases[] = {
      {"https://www.example.org/a?b=1&c=d%20e#f", {"", "-https://www.example.org/", "--help", "-"}},
      {"http://www.example.org", {"/usr/bin/xdg-open", "www.example.org", "//www.example.org/", "./x"}},
      {"HTTPS://WWW.Example.ORG/%7e?q=\"'`$(x)`", {"file:///etc/passwd", "ftp://www.example.org/", "javascript:1"}},
      {"https://www.example.org/\xff", {"mailto:a@example.org", "https://", "https://exa mple.org/", "http://[::1"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    for (const auto& text : test.refused_before) open_unlimited(text);
    open_unlimited(test.text);
    auto records = recorder.wait_for(1);
    std::this_thread::sleep_for(200ms);  // time for a refused text's child to show up, had one started
    records = recorder.take(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{test.text});
  }
}

TEST_F(Opener, HandsOverTheParsedUrlWhenTheTextWouldBeMisread) {
  // xdg-open reads a text that does not begin with the scheme as a file path, reads
  // its argument line by line in places, and an argument ends at NUL.
  const std::pair<std::string, std::string> cases[] = {
      {" https://www.example.org/a", "https://www.example.org/a"},
      {"\n\x01https://www.example.org/b", "https://www.example.org/b"},
      {"ht\ttps://www.example.org/c", "https://www.example.org/c"},
      {std::string("https://www.example.org/d") + '\0' + ";x", "https://www.example.org/d%00;x"},
      {"https://www.example.org/e\nfile:///etc/passwd", "https://www.example.org/efile:///etc/passwd"},
      {"https://www.example.org/f?a=1&b=c d#g h", "https://www.example.org/f?a=1&b=c%20d#g%20h"},
      {"https://www.example.org/\xff\t", "https://www.example.org/%EF%BF%BD"},
      {"https://www.example.org/\x7f\x1b?a\x01"
       "b",
       "https://www.example.org/%7F%1B?a%01b"},
  };
  for (const auto& [text, handed_over] : cases) {
    SCOPED_TRACE(text);
    open_unlimited(text);
    const auto records = recorder.take(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{handed_over});
  }
}

TEST_F(Opener, EachCallStartsItsOwnChildAndLeavesNoZombie) {
  open_unlimited("https://www.example.org/1");
  open_unlimited("https://www.example.org/1");
  const auto records = recorder.wait_for(2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].pid, records[1].pid);
  // Once both have ended, neither may linger as our zombie.
  for (const auto& record : records) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; process_state(record.pid) != '\0' &&
                                                                 process_state(record.pid) != 'Z' &&
                                                                 std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(10ms);
    }
  }
  EXPECT_EQ(zombie_children(), std::vector<int>{});
}

// The program's own limit: a burst starts five openers and drops the rest, refused
// texts cost nothing, and after a quiet second one more opens.
TEST_F(Opener, ABurstStartsFiveOpenersAndASecondLaterOneMore) {
  for (int i = 0; i < 20; ++i) {
    corvadel::open_in_external_browser("file:///etc/passwd");
    corvadel::open_in_external_browser("https://www.example.org/burst/" + std::to_string(i));
  }
  recorder.wait_for(5);
  std::this_thread::sleep_for(300ms);  // time for a sixth to show up, had one started
  std::vector<std::string> opened;
  for (const auto& record : recorder.take(5)) opened.push_back(record.arguments.at(0));
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.example.org/burst/0", "https://www.example.org/burst/1",
                                              "https://www.example.org/burst/2", "https://www.example.org/burst/3",
                                              "https://www.example.org/burst/4"}));

  std::this_thread::sleep_for(1s);
  corvadel::open_in_external_browser("https://www.example.org/later");
  const auto later = recorder.take(1);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].arguments, std::vector<std::string>{"https://www.example.org/later"});
}

// The page's event reaches the opener on a worker thread, beside the engine.
TEST_F(Opener, StartsWhileTheEngineStartsItsHelpers) {
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(inheriting_processes::work_ends_beside_them([] { open_unlimited("https://www.example.org/beside"); }))
        << "round " << round;
  }
  EXPECT_EQ(recorder.wait_for(20).size(), 20u);
}

TEST_F(Opener, MissingOpenerIsIgnored) {
  ScopedEnvironment nowhere{{{"PATH", recorder.records().string()}}};
  open_unlimited("https://www.example.org/");
  EXPECT_EQ(zombie_children(), std::vector<int>{});
}

// The system's xdg-open, a shell script, gets the page's text: whatever that
// text holds, its browser must get it as one argument and nothing may run.
TEST(SystemOpener, HandsHostileUrlsToTheBrowserAsOneArgument) {
  ASSERT_TRUE(fs::exists("/usr/bin/xdg-open")) << "xdg-utils is not installed (make deps)";
  Recorder browser;
  const fs::path marker = browser.folder() / "injected";
  // The generic method, which hands the URL to $BROWSER; no desktop to ask.
  ScopedEnvironment environment{{{"PATH", "/usr/bin:/bin"},
                                 {"BROWSER", browser.program().string()},
                                 {"XDG_CURRENT_DESKTOP", "X-Generic"},
                                 {"DISPLAY", std::nullopt},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}}};
  const std::string touch = "touch " + marker.string();
  const std::string encoded_touch = "touch%20" + marker.string();  // as the parser writes it out
  // The text, and what the browser gets when that is not the text itself: the
  // parsed URL's serialization, for a text holding spaces or control characters.
  const std::pair<std::string, std::string> cases[] = {
      {"https://www.example.org/\"q\"'s'?a=\"b\"&c='d'", ""},
      {"https://www.example.org/$(" + touch + ")?x=$(" + touch + ")",
       "https://www.example.org/$(" + encoded_touch + ")?x=$(" + encoded_touch + ")"},
      {"https://www.example.org/`" + touch + "`?x=`" + touch + "`",
       "https://www.example.org/%60" + encoded_touch + "%60?x=`" + encoded_touch + "`"},
      {"https://www.example.org/;" + touch + ";?a;" + touch,
       "https://www.example.org/;" + encoded_touch + ";?a;" + encoded_touch},
      {"https://www.example.org/|" + touch + "?a|" + touch + "&b=%s%n\\c\\n*",
       "https://www.example.org/|" + encoded_touch + "?a|" + encoded_touch + "&b=%s%n\\c\\n*"},
      {"https://www.example.org/a b?c d& " + touch + " #e f",
       "https://www.example.org/a%20b?c%20d&%20" + encoded_touch + "%20#e%20f"},
      {"https://www.example.org/a\tb\n" + touch + "\n?c\r\n$(" + touch + ")\n",
       "https://www.example.org/ab" + encoded_touch + "?c$(" + encoded_touch + ")"},
      {" https://www.example.org/;" + touch, "https://www.example.org/;" + encoded_touch},
      {"https://www.example.org/?q=" + std::string(100 * 1024, 'x') + "$(" + touch + ")",
       "https://www.example.org/?q=" + std::string(100 * 1024, 'x') + "$(" + encoded_touch + ")"},
      {"https://www.example.org/\xff\xfe\xc3(?\x80=\xe2\x82", ""},
  };
  for (const auto& [text, serialized] : cases) {
    SCOPED_TRACE(text.substr(0, 200));
    open_unlimited(text);
    const auto records = browser.take(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].arguments, std::vector<std::string>{serialized.empty() ? text : serialized});
    EXPECT_FALSE(fs::exists(marker));
  }
}

}  // namespace
