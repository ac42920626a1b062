/*
 * Fills the operation table by handing each group of operations the targets it acts on. The
 * references in `targets` are passed on, not copied here, so what they refer to must live as long
 * as the table.
 */
#include "shell/gtk/operations/carried_operations.h"

#include "shell/gtk/operations/image_operations.h"
#include "shell/gtk/operations/menu_operations.h"
#include "shell/gtk/operations/webview_operations.h"
#include "shell/gtk/operations/window_operations.h"
#include "shell/operations/app_operations.h"
#include "shell/operations/event_operations.h"
#include "shell/operations/path_operations.h"
#include "shell/operations/resource_operations.h"

namespace shell::gtk {

void add_carried_operations(OperationTable& table, const OperationTargets& targets) {
  add_event_operations(table, targets.events);
  add_app_operations(table, targets.config);
  add_path_operations(table, targets.config);
  add_window_operations(table, targets.application);
  add_webview_operations(table, targets.application);
  add_resource_operations(table, targets.resources);
  // A page's images and the icons its menus make of them count together.
  auto budget = std::make_shared<ImageBudget>();
  // Both calls get the same budget object, so an icon a menu keeps leaves less room for the page's
  // next image.
  add_image_operations(table, targets.resources, targets.images, targets.config, budget);
  add_menu_operations(table, targets.resources, targets.application, budget,
                      [&events = targets.events](const std::string& label, const std::string& payload) {
                        // `emit` takes the payload before the label, the reverse of this
                        // callback's parameters.
                        events.emit("shell:menu", payload, label);
                      });
}

}  // namespace shell::gtk
