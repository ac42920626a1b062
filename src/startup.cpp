/*
 * Takes the program from its handlers through its settings to the event loop, each step reached
 * only if the one before succeeded. A failure ends the run with one message on standard error and
 * kFatalExitStatus.
 */
#include "src/startup.h"

#include <iostream>

#include "shell/bridge/worker_thread.h"
#include "src/external_links.h"
#include "src/main_window.h"
#include "src/settings.h"

namespace corvadel {
namespace {

// The failure message in run() spells this size out as 8 MiB, so change both together.
constexpr std::size_t kSettingsThreadStack = 8 * 1024 * 1024;

int fail(const std::string& message) {
  std::cerr << "corvadel-desktop: " << message << '\n';
  return kFatalExitStatus;
}

}  // namespace

int run(shell::AppBuilder builder) {
  builder.command_handler(handle_command);
  builder.setup(set_up_main_window);

  auto settings = shell::run_on_worker_thread(kSettingsThreadStack, make_app_config);
  if (settings.error) {
    return fail(settings.error->kind == shell::WorkerFailure::ThreadNotCreated
                    ? "failed to create a thread with an 8 MiB stack: " + settings.error->message
                    : "building the settings failed: " + settings.error->message);
  }

  // `value` may be dereferenced only because the error case has returned above; the settings are
  // moved out and must not be used afterwards.
  auto app = builder.build(std::move(*settings.value));
  if (!app) return fail("running the application failed: " + app.error().message);
  if (auto failure = (*app)->run()) {
    return fail(failure->stage == shell::RunFailure::Stage::SetUp
                    ? "setting up the application failed: " + failure->error.message
                    : "running the application failed: " + failure->error.message);
  }
  return 0;
}

}  // namespace corvadel
