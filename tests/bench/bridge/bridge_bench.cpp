// The shell's side of the bridge round-trip benchmark: the shell's application
// with the benchmark page and the commands it calls, and a second window whose
// page holds half of the listeners. "ping" is the trivial command being timed:
// it answers null at once. The second window opens only when the page asks, for
// the listeners: while calls are timed, the program has one window and one web
// process, as the floor has.
#include <gio/gio.h>

#include <cstdio>
#include <string>

#include "driver.h"
#include "shell/app.h"
#include "shell/operations/default_operations.h"
#include "tests/support/main_window_app.h"

namespace {

shell::AppHandle* running_app = nullptr;

std::optional<shell::CommandResult> handle(const shell::CommandCall& call) {
  if (call.name == "ping") return shell::CommandResult(nlohmann::json(nullptr));
  if (call.name == "mark") {
    bench::mark(call.args.value("phase", ""));
    return shell::CommandResult(nlohmann::json(nullptr));
  }
  if (call.name == "open_second") {
    shell::WindowDescription description;
    description.label = "second";
    description.start_path = "second";  // any path is the page
    if (auto failure = running_app->create_window(description)) return shell::CommandResult(*failure);
    return shell::CommandResult(nlohmann::json(nullptr));
  }
  if (call.name == "report") {
    bench::report(call.args.dump());
    g_application_quit(g_application_get_default());
    return shell::CommandResult(nlohmann::json(nullptr));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PAGE.html\n", argv[0]);
    return 2;
  }
  const std::string page = bench::read_file(argv[1]);
  shell::AppConfig config;
  config.identifier = "com.corvadel.desktop.bridgebench";
  config.page_bridge_global = "__BENCH_SHELL__";
  // Both windows' local pages may listen and emit.
  for (const char* label : {"main", "second"}) {
    config.permissions.grants.push_back(
        {.window_label = label, .local_pages = true, .remote_domains = {}, .operations = shell::default_operations()});
  }
  config.assets = {{"/index.html", {"text/html", {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()}}}};

  auto failure = test_support::run_main_window_app(
      {.config = std::move(config), .commands = handle, .opened = [](shell::AppHandle& handle) -> shell::Status {
         running_app = &handle;
         return std::nullopt;
       }});
  if (failure) {
    std::fprintf(stderr, "%s\n", failure->message.c_str());
    return 1;
  }
  return 0;
}
