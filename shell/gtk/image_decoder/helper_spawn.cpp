/*
 * Starts argv's program with `input` and `output` as its standard input and output, and returns
 * its pid without waiting for it. The caller still owns both descriptors and must reap the child.
 */
#include "shell/gtk/image_decoder/helper_spawn.h"

#include <fcntl.h>
#include <glib.h>
#include <spawn.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace shell::gtk::image_decoder {

Result<pid_t> spawn_helper(const std::vector<const char*>& argv, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Added last because the actions run in order: the copies above must be made before their
  // originals are closed.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  // The set is used twice: empty as the mask, now full, so that no signal stays ignored in the
  // child.
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv.front(), &actions, &attributes,
                                const_cast<char* const*>(argv.data()),  // it only reads them
                                environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The error number is the return value, not errno.
  if (error != 0) return Error{std::string("cannot start the image decoder: ") + g_strerror(error)};
  return pid;
}

}  // namespace shell::gtk::image_decoder
