#pragma once
// "menu.*": menus pages build, pop up and put in the menu bar, held as
// resources; their items act on the page through the event "shell:menu".

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/bridge/operation_table.h"
#include "shell/bridge/resource_table.h"

namespace shell::gtk {

// Emits "shell:menu" with `payload` (JSON text) to the page in web view `label`.
using MenuEmitter = std::function<void(const std::string& label, const std::string& payload)>;

void add_menu_operations(OperationTable& table, ResourceTable& resources, GtkApplication* application,
                         MenuEmitter emit);

}  // namespace shell::gtk
