#pragma once

#include "shell/config.h"
#include "shell/operations/operations.h"

namespace shell {

// "path.*": the standard directories and POSIX path text (see README.md).
void add_path_operations(OperationTable& table, const AppConfig& config);

}  // namespace shell
