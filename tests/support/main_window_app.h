#pragma once
// What the window tests and the benches that run the shell for real share: an
// application whose set-up opens one window labelled "main", run to its end.

#include <functional>

#include "shell/app.h"

namespace test_support {

struct MainWindowApp {
  shell::AppConfig config;
  shell::CommandHandler commands = {};
  // Adjusts the window's description before it is made.
  std::function<void(shell::WindowDescription&)> describe = {};
  // Runs once the window is made; its failure fails the set-up.
  std::function<shell::Status(shell::AppHandle&)> opened = {};
};

// Builds and runs the application; the failure to do either, if any.
shell::Status run_main_window_app(MainWindowApp app);

}  // namespace test_support
