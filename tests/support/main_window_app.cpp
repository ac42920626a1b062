/*
 * Runs one application around a window labelled "main": the set-up hook describes and creates it,
 * then calls opened. A failure to build or run becomes the returned status.
 */
#include "tests/support/main_window_app.h"

namespace test_support {

shell::Status run_main_window_app(MainWindowApp app) {
  auto built = shell::AppBuilder{}
                   .command_handler(std::move(app.commands))
                   .setup([&](shell::AppHandle& handle) -> shell::Status {
                     shell::WindowDescription description;
                     description.label = "main";
                     // The label is already set, so describe can replace it. Calling an empty
                     // std::function would throw.
                     if (app.describe) app.describe(description);
                     if (auto failure = handle.create_window(description)) return failure;
                     return app.opened ? app.opened(handle) : shell::Status{};
                   })
                   .build(std::move(app.config));
  if (!built) return built.error();
  if (auto failure = (*built)->run()) return failure->error;
  return std::nullopt;
}

}  // namespace test_support
