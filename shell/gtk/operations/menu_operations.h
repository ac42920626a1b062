#pragma once
// "menu.*": menus pages build, pop up and put in the menu bar, held as
// resources; their items act on the page through the event "shell:menu".

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/bridge/operation_table.h"
#include "shell/bridge/resource_table.h"
#include "shell/gtk/operations/image_budget.h"

namespace shell::gtk {

// Emits "shell:menu" with `payload` (JSON text) to the page in web view `label`.
using MenuEmitter = std::function<void(const std::string& label, const std::string& payload)>;

// An icon counts what it keeps against the page's images in `budget`.
void add_menu_operations(OperationTable& table, ResourceTable& resources, GtkApplication* application,
                         std::shared_ptr<ImageBudget> budget, MenuEmitter emit);

}  // namespace shell::gtk
