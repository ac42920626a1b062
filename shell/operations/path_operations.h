#pragma once

#include "shell/bridge/operation_table.h"
#include "shell/config.h"

namespace shell {

// "path.*": the standard directories and POSIX path text (see README.md).
void add_path_operations(OperationTable& table, const AppConfig& config);

}  // namespace shell
