/*
 * Routes a named request to a built-in operation if there is one, and otherwise, for local pages,
 * to the program's command handler.
 */
#include "shell/dispatch.h"

#include "shell/local_scheme.h"
#include "url/url.h"

namespace shell {
namespace {

bool is_local_page(const Caller& caller) {
  // A URL that does not parse counts as not local.
  auto page = url::parse(caller.url);
  return page && page->scheme() == kLocalScheme;
}

}  // namespace

CommandResult Dispatcher::call(const Request& request, const Caller& caller) const {
  if (const Operation* operation = operations_.find(request.name)) return (*operation)(request.args, caller);
  // The program's own commands are for its local pages only.
  if (!is_local_page(caller)) return Error{"command " + request.name + " not allowed"};
  if (commands_) {
    // An empty result falls through to "not found".
    if (auto result = commands_(CommandCall{request.name, request.args, caller})) return std::move(*result);
  }
  return Error{"command " + request.name + " not found"};
}

}  // namespace shell
