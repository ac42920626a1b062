#pragma once

#include "shell/bridge/operation_table.h"
#include "shell/config.h"

namespace shell {

// "app.*": what the application is (see README.md).
void add_app_operations(OperationTable& table, const AppConfig& config);

}  // namespace shell
