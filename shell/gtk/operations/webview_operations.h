#pragma once
// Reading the application's web views. Each operation takes its target's label
// as the optional argument "label", the caller's web view by default. Positions
// and sizes are in device pixels.

#include <gtk/gtk.h>

#include "shell/bridge/operation_table.h"

namespace shell::gtk {

// "webview.*": the web views, their positions in their windows and sizes.
void add_webview_operations(OperationTable& table, GtkApplication* application);

}  // namespace shell::gtk
