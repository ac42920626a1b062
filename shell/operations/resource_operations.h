#pragma once

#include "shell/bridge/operation_table.h"
#include "shell/bridge/resource_table.h"

namespace shell {

// "resource.close {rid}": frees one of the calling page's resources.
void add_resource_operations(OperationTable& table, ResourceTable& resources);

}  // namespace shell
