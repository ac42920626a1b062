#include "shell/process.h"

#include <glib.h>

namespace shell {

Status start_program(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks twice and reaps the short-lived
  // middle process itself, so the program ends up a child of init (or of the
  // nearest subreaper): nothing is left for us to wait for, and no waitpid(-1)
  // or SIGCHLD handler is needed that could take the web engine's children.
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_CHILD_INHERITS_STDIN), nullptr, nullptr,
                     nullptr, &error)) {
    Error failure{"cannot start " + program + ": " + error->message};
    g_error_free(error);
    return failure;
  }
  return std::nullopt;
}

}  // namespace shell
