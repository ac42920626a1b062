#pragma once
// Starting one helper process, without copying this process first.

#include <sys/types.h>

#include <vector>

#include "shell/result.h"

namespace shell::gtk::image_decoder {

// Starts `argv` (absolute, ending with nullptr) with `input` as its standard
// input, `output` as its standard output, standard error discarded, no other
// descriptor of this process, default signal handling and nothing blocked.
// posix_spawn shares this process's memory until the new program runs instead
// of copying it, and reports a failed start without a pipe: GLib's spawning
// makes one that a process the engine starts meanwhile from another thread
// inherits, and it would then wait as long as that process lives.
Result<pid_t> spawn_helper(const std::vector<const char*>& argv, int input, int output);

}  // namespace shell::gtk::image_decoder
