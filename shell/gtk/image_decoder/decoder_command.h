#pragma once
// Where the image decoder helper is, and the command line that runs it.

#include <string>
#include <vector>

#include "shell/result.h"

namespace shell::gtk::image_decoder {

// The helper's path, its links resolved: beside the running program (the
// build, copies of the program) or in the installed package's private folder.
Result<std::string> find_decoder();

// The command line running the helper at `helper`. When `sandboxed` (bubblewrap
// works here: SandboxCheck), inside bubblewrap with new namespaces of every
// kind, so no network, and no file but the read-only system the decoders need
// and the helper itself; otherwise the bare helper. `probes` lets the tests ask
// the helper to try what its confinement refuses (decoder_protocol.h).
enum class Probes { refused, accepted };
std::vector<std::string> decoder_command(const std::string& helper, bool sandboxed, Probes probes = Probes::refused);

}  // namespace shell::gtk::image_decoder
