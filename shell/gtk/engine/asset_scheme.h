#pragma once

#include <webkit2/webkit2.h>

#include "shell/config.h"

namespace shell::gtk {

// Serves the config's embedded assets under the local scheme. `config` must
// outlive `context`.
void register_asset_scheme(WebKitWebContext* context, const AppConfig& config);

}  // namespace shell::gtk
