#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/result.h"

namespace shell::gtk {

// Has `context`'s web processes load the page bridge's web-process half,
// giving top-level pages the global `global_name`. The extension is looked
// for beside the running program, in the folder the build and copies of the
// program put it in, and where the installed package does. Call before the
// context starts its first web process.
Status load_page_extension(WebKitWebContext* context, const std::string& global_name);

}  // namespace shell::gtk
