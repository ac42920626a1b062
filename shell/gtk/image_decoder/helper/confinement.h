#pragma once
// What the helper may still do once it holds its decoder: compute, use the
// memory and descriptors it has, start threads, and read files of the system
// (system_files.h). No new process, namespace, socket, shared memory or
// debugging of another process, and nothing written but to the descriptors
// it was given. Applies to the helper whoever runs it, bare or in bubblewrap,
// and cannot be undone.

#include "shell/result.h"

namespace shell::gtk::image_decoder {

Status confine();

}  // namespace shell::gtk::image_decoder
