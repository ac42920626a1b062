#include "shell/gtk/image_decoder/decoder_command.h"

#include <glib.h>

#include <climits>
#include <cstdlib>

#include "shell/gtk/bundled_files.h"
#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"
#include "shell/gtk/image_decoder/helper/system_files.h"

namespace shell::gtk::image_decoder {
namespace {

void add(std::vector<std::string>& command, std::initializer_list<const char*> arguments) {
  command.insert(command.end(), arguments.begin(), arguments.end());
}

// The system as the sandbox shows it: /usr, the folders or links beside it, and kSystemFiles, all read-only.
void add_system(std::vector<std::string>& command) {
  add(command, {"--ro-bind", "/usr", "/usr"});
  for (const char* folder : kTopLevelSystemFolders) {
    if (g_autofree char* target = g_file_read_link(folder, nullptr)) {
      add(command, {"--symlink", target, folder});
    } else if (g_file_test(folder, G_FILE_TEST_IS_DIR)) {
      add(command, {"--ro-bind", folder, folder});
    }
  }
  for (const char* file : kSystemFiles) add(command, {"--ro-bind-try", file, file});
}

}  // namespace

Result<std::string> find_decoder() {
  const auto found = find_bundled_file({".", kInstalledPrivateFolder}, kHelperName);
  // Resolved, so that the sandbox shows the file itself and not a link to it.
  char real[PATH_MAX];
  if (!found || !realpath(found->c_str(), real)) {
    return Error{std::string("cannot find ") + kHelperName + " beside the program"};
  }
  return std::string(real);
}

namespace {

// bubblewrap's part of the command line, before the helper.
std::vector<std::string> sandbox_around(const std::string& helper) {
  // --cap-drop: a sandbox started by root keeps root's capabilities otherwise.
  std::vector<std::string> command{kBubblewrap,  "--unshare-all", "--die-with-parent", "--new-session",
                                   "--cap-drop", "ALL",           "--clearenv"};
  add_system(command);
  if (!g_str_has_prefix(helper.c_str(), "/usr/")) add(command, {"--ro-bind", helper.c_str(), helper.c_str()});
  // Last, once every mount point is made in it: the sandbox's own root, which
  // would otherwise take files in memory outside the helper's limits.
  add(command, {"--remount-ro", "/"});
  return command;
}

}  // namespace

std::vector<std::string> decoder_command(const std::string& helper, bool sandboxed, Probes probes) {
  std::vector<std::string> command = sandboxed ? sandbox_around(helper) : std::vector<std::string>{};
  command.push_back(helper);
  if (probes == Probes::accepted) command.push_back(kAcceptProbes);
  return command;
}

}  // namespace shell::gtk::image_decoder
