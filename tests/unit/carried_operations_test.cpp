// The operations this build carries are the shell's whole list less exactly the
// names documented as left out, so that a misspelled registration cannot pass
// for one that is "not available in this build".
#include "shell/gtk/operations/carried_operations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/gtk/gobject_ptr.h"
#include "shell/operations/default_operations.h"

namespace {

// Tray icons, the developer tools, the mobile platforms' names and the
// application listeners.
const std::set<std::string, std::less<>> kLeftOut = {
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
    "webview.toggle_devtools",
    "window.scene_identifier",
    "window.activity_name",
    "app.register_listener",
    "app.remove_listener",
};

TEST(CarriedOperations, AreTheListLessTheNamesLeftOut) {
  shell::AppConfig config;
  shell::EventHub events([](std::function<void()>) {}, [](auto&&...) {});
  shell::ResourceTable resources;
  shell::gtk::SandboxCheck sandbox;
  shell::gtk::ImageDecoder images{sandbox};
  shell::gtk::GObjectPtr<GtkApplication> application(
      gtk_application_new("com.corvadel.desktop.operationlist", G_APPLICATION_DEFAULT_FLAGS));
  shell::OperationTable table(shell::default_operations());
  shell::gtk::add_carried_operations(table, {config, events, resources, images, application.get()});

  std::set<std::string, std::less<>> expected, carried;
  for (const auto& name : shell::default_operations()) {
    if (!kLeftOut.contains(name)) expected.insert(name);
    if (table.find(name)) carried.insert(name);
  }
  for (const auto& name : kLeftOut) EXPECT_TRUE(shell::default_operations().contains(name)) << name;
  EXPECT_EQ(carried, expected);
}

}  // namespace
