#include "src/main_window.h"

#include "src/crash_notice.h"
#include "src/embedded.h"
#include "src/external_links.h"

namespace corvadel {

shell::Status set_up_main_window(shell::AppHandle& app) {
  // Before the window exists, so that an event its first page emits is heard.
  app.listen_global("open_external", on_open_external_event);
  shell::WindowDescription main;
  main.label = "main";
  main.start_path = "index.html";
  main.title = "Corvadel";
  main.inner_size = {1280, 800};
  main.min_inner_size = {800, 600};
  main.resizable = true;
  main.centered = true;
  main.remembered = true;
  const auto script = embedded::link_interception_script();
  main.initialization_script.assign(script.begin(), script.end());
  main.navigation_handler = navigation_policy;
  main.crash_notice_html = kCrashNoticeHtml;
  return app.create_window(main);
}

}  // namespace corvadel
