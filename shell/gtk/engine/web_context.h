#pragma once

#include <webkit2/webkit2.h>

#include "shell/config.h"
#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {

// The engine context every window of the application shares: website data kept
// like a browser's in private folders under the user's data and cache folders
// (in memory for a run where those cannot take writes: a read-only home, a full disk,
// a symbolic link in a folder's place; Mesa's shader cache is off when the cache folder is full),
// web content sandboxed where `sandbox_check` finds that possible, the local
// asset scheme, and downloads refused. `config` must outlive the context.
GObjectPtr<WebKitWebContext> make_web_context(const AppConfig& config, SandboxCheck& sandbox_check);

}  // namespace shell::gtk
