#pragma once
// Reading the application's windows, and toggling maximize. Each
// operation takes its target's label as the optional argument "label", the
// caller's window by default. Positions and sizes are in device pixels.

#include <gtk/gtk.h>

#include "shell/bridge/operation_table.h"

namespace shell::gtk {

// "window.*": the windows, their states and monitors, the cursor position.
void add_window_operations(OperationTable& table, GtkApplication* application);

}  // namespace shell::gtk
