// Start-up through the shell's window factory seam, on a real display.
#include <gtest/gtest.h>

#include <vector>

#include "corvadel/build_settings.h"
#include "shell/app.h"
#include "src/startup.h"

namespace {

shell::WindowDescription labelled(const std::string& label) {
  shell::WindowDescription description;
  description.label = label;
  return description;
}

TEST(Startup, FailedWindowCreationIsFatalAndShowsNoWindow) {
  int attempts = 0;
  // The return type is spelled out because the lambda would otherwise return a shell::Error rather
  // than a Status holding one.
  auto builder = shell::AppBuilder{}.window_factory([&](const shell::WindowDescription&) -> shell::Status {
    ++attempts;
    return shell::Error{"no window for you"};
  });
  // The capture has to surround the whole run, and it is ended before the first expectation so
  // that failure messages reach the real stderr.
  testing::internal::CaptureStderr();
  const int status = corvadel::run(std::move(builder));
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(status, corvadel::kFatalExitStatus);
  EXPECT_EQ(attempts, 1);
  EXPECT_NE(errors.find("setting up the application failed: no window for you"), std::string::npos) << errors;
}

// The factory only records each description and reports success, so no real window ever exists and
// run() returns by itself instead of waiting for one to close.
TEST(Startup, SetUpCreatesTheMainWindowOnceAndEndsCleanlyWhenNoWindowRemains) {
  std::vector<shell::WindowDescription> created;
  auto builder = shell::AppBuilder{}.window_factory([&](const shell::WindowDescription& description) {
    created.push_back(description);
    return shell::Status{};
  });
  EXPECT_EQ(corvadel::run(std::move(builder)), 0);

  // Stops the test here when nothing was created, since front() on an empty vector is undefined.
  ASSERT_EQ(created.size(), 1u);
  const auto& main = created.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.start_path, "index.html");
  EXPECT_EQ(main.title, "Corvadel");
  EXPECT_EQ(main.inner_size.width, 1280);
  EXPECT_EQ(main.inner_size.height, 800);
  EXPECT_EQ(main.min_inner_size.width, 800);
  EXPECT_EQ(main.min_inner_size.height, 600);
  EXPECT_TRUE(main.resizable);
  EXPECT_TRUE(main.centered);
  EXPECT_TRUE(main.remembered);
  EXPECT_TRUE(main.navigation_handler);
  // The path is joined straight onto the game's URL, with no slash added between them.
  const std::string action_prefix = std::string(corvadel::build::kGameUrl) + "__shell_action__/open_external?url=";
  EXPECT_NE(main.initialization_script.find(action_prefix), std::string::npos);
  EXPECT_EQ(main.initialization_script.find('@'), std::string::npos) << "a build setting was left unsubstituted";
}

TEST(Startup, SecondWindowWithTheSameLabelIsRefused) {
  shell::AppConfig config;
  config.identifier = "com.corvadel.desktop.labeltest";
  std::optional<shell::Error> second;
  auto app = shell::AppBuilder{}
                 .window_factory([](const shell::WindowDescription&) { return shell::Status{}; })
                 .setup([&](shell::AppHandle& handle) {
                   // A Status that holds no error is false, so EXPECT_FALSE means the window was
                   // created.
                   EXPECT_FALSE(handle.create_window(labelled("main")));
                   second = handle.create_window(labelled("main"));
                   // The refusal is kept in `second` and success is returned, so that set-up goes
                   // on and run() can end without an error.
                   return shell::Status{};
                 })
                 .build(config);
  ASSERT_TRUE(app) << app.error().message;
  EXPECT_FALSE((*app)->run());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->message, "a window labelled \"main\" already exists");
}

// The identifier is checked in build() already, so neither a window factory nor a call to run() is
// needed to see the error.
TEST(Startup, InvalidIdentifierFailsTheBuild) {
  shell::AppConfig config;
  config.identifier = "not an identifier";
  auto app = shell::AppBuilder{}.build(config);
  ASSERT_FALSE(app);
  EXPECT_NE(app.error().message.find("not a valid application identifier"), std::string::npos);
}

}  // namespace
