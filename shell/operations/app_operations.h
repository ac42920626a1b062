#pragma once

#include "shell/config.h"
#include "shell/operations/operations.h"

namespace shell {

// "app.*": what the application is (see README.md).
void add_app_operations(OperationTable& table, const AppConfig& config);

}  // namespace shell
