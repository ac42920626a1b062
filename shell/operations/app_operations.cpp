/*
 * Registers operations whose answers are fixed when they are added: each value is taken once, from
 * the configuration or a constant, and handed out again on each call.
 */
#include "shell/operations/app_operations.h"

#include "shell/version.h"

namespace shell {
namespace {

using nlohmann::json;

// The closure owns its value, so the configuration need not outlive the table.
Operation answer(json value) {
  return [value = std::move(value)](const json&, const Caller&) -> CommandResult { return value; };
}

}  // namespace

void add_app_operations(OperationTable& table, const AppConfig& config) {
  table.add("app.name", answer(config.product_name));
  table.add("app.version", answer(config.version));
  table.add("app.identifier", answer(config.identifier));
  table.add("app.package_type", answer(config.package_type.empty() ? json(nullptr) : json(config.package_type)));
  table.add("app.shell_version", answer(std::string(kShellVersion)));
  // Windows are created by label, as many as the application wants.
  table.add("app.supports_multiple_windows", answer(true));
}

}  // namespace shell
