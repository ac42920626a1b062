#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/config.h"
#include "shell/result.h"
#include "shell/window.h"

namespace shell::gtk {

// Creates and shows an application window holding one web view on `context`.
Result<GtkWindow*> create_web_window(GtkApplication* application, WebKitWebContext* context, const AppConfig& config,
                         const WindowDescription& description);

}  // namespace shell::gtk
