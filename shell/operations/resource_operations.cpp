/*
 * Lets a page release a resource by its id, passing the caller along to the resource table.
 */
#include "shell/operations/resource_operations.h"

#include "shell/operations/operation_args.h"

namespace shell {

void add_resource_operations(OperationTable& table, ResourceTable& resources) {
  // Held by reference: `resources` must outlive the registered operation.
  table.add("resource.close", [&resources](const nlohmann::json& args, const Caller& caller) -> CommandResult {
    auto id = integer_argument(args, "resource.close", "rid");
    if (!id) return id.error();
    if (auto failure = resources.close(caller, *id)) return *failure;
    return nlohmann::json(nullptr);
  });
}

}  // namespace shell
