#pragma once

#include <functional>
#include <memory>

#include "shell/bridge/bridge.h"
#include "shell/bridge/event_bus.h"
#include "shell/config.h"
#include "shell/result.h"
#include "shell/window.h"

namespace shell {

// What the set-up hook gets: the running application.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // Registers a listener for events emitted to the application as a whole.
  // It runs on the shell's worker thread, never on the main thread.
  virtual void listen_global(const std::string& event, EventListener listener) = 0;
  // Emits an event from native code to every listener, native and page alike.
  // `payload` is JSON text. Main thread only.
  virtual void emit(const std::string& event, const std::string& payload) = 0;
  virtual Status create_window(const WindowDescription& description) = 0;
};

// Runs once, after the event loop starts and before it dispatches user input.
using SetupHook = std::function<Status(AppHandle&)>;

// Creates a window with its web view; the platform's own unless replaced.
using WindowFactory = std::function<Status(const WindowDescription&)>;

// Why App::run failed: the set-up hook's error, or the event loop's.
struct RunFailure {
  enum class Stage { SetUp, EventLoop };
  Stage stage;
  Error error;
};

class App {
 public:
  virtual ~App() = default;
  // Runs the event loop until the application exits. A failed set-up hook
  // ends the loop at once, and run() returns its error.
  virtual std::optional<RunFailure> run() = 0;
};

class AppBuilder {
 public:
  // The program's own bridge commands.
  AppBuilder& command_handler(CommandHandler handler);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& window_factory(WindowFactory factory);
  // Connects to the display and prepares the application and its default menu.
  Result<std::unique_ptr<App>> build(AppConfig config);

 private:
  CommandHandler command_handler_;
  SetupHook setup_;
  WindowFactory window_factory_;
};

}  // namespace shell
