/*
 * Holds the names of the operations the shell defines and tells whether a given name is one of
 * them. Nothing here registers a handler: a name in the list and the code that answers it are tied
 * only by their spelling, so a renamed operation has to be renamed here too. Names are matched
 * exactly, including their case.
 */
#include "shell/operations/default_operations.h"

namespace shell {

// Builds a new set on each call, so a caller may add or remove names in its copy without changing
// what is_shell_operation answers. The grouping below is for readers only; the set sorts the names
// and drops duplicates.
std::set<std::string, std::less<>> default_operations() {
  return {
      // application information
      "app.name",
      "app.version",
      "app.identifier",
      "app.package_type",
      "app.shell_version",
      "app.supports_multiple_windows",
      "app.register_listener",
      "app.remove_listener",
      // events
      "event.emit",
      "event.emit_to",
      "event.listen",
      "event.unlisten",
      // images
      "image.new",
      "image.from_bytes",
      "image.from_path",
      "image.rgba",
      "image.size",
      // menus
      "menu.new",
      "menu.items",
      "menu.get",
      "menu.insert",
      "menu.append",
      "menu.prepend",
      "menu.remove",
      "menu.remove_at",
      "menu.text",
      "menu.set_text",
      "menu.set_icon",
      "menu.is_enabled",
      "menu.set_enabled",
      "menu.is_checked",
      "menu.set_checked",
      "menu.set_accelerator",
      "menu.popup",
      "menu.set_as_app_menu",
      "menu.set_as_window_menu",
      "menu.set_as_help_menu",
      "menu.set_as_window_list_menu",
      "menu.create_default",
      // paths
      "path.resolve_directory",
      "path.join",
      "path.normalize",
      "path.dirname",
      "path.extname",
      "path.basename",
      "path.is_absolute",
      // resources
      "resource.close",
      // tray icons
      "tray.new",
      "tray.get_by_id",
      "tray.remove_by_id",
      "tray.set_icon",
      "tray.set_icon_as_template",
      "tray.set_menu",
      "tray.set_title",
      "tray.set_tooltip",
      "tray.set_visible",
      "tray.set_show_menu_on_left_click",
      "tray.set_temp_dir_path",
      // web views
      "webview.list",
      "webview.position",
      "webview.size",
      "webview.toggle_devtools",
      // windows
      "window.list",
      "window.title",
      "window.theme",
      "window.inner_position",
      "window.outer_position",
      "window.inner_size",
      "window.outer_size",
      "window.scale_factor",
      "window.is_visible",
      "window.is_focused",
      "window.is_enabled",
      "window.is_decorated",
      "window.is_resizable",
      "window.is_minimizable",
      "window.is_maximizable",
      "window.is_closable",
      "window.is_minimized",
      "window.is_maximized",
      "window.is_fullscreen",
      "window.is_always_on_top",
      "window.current_monitor",
      "window.primary_monitor",
      "window.available_monitors",
      "window.monitor_from_point",
      "window.cursor_position",
      "window.scene_identifier",
      "window.activity_name",
      "window.toggle_maximize",
  };
}

bool is_shell_operation(std::string_view name) {
  // Built on the first call and kept for the run; later calls only search it. The std::less<>
  // comparison lets contains take the string_view without making a std::string.
  static const auto operations = default_operations();
  return operations.contains(name);
}

}  // namespace shell
