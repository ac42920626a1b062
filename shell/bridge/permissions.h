#pragma once
// Which pages of which window may use which bridge operations and commands.
// The caller's URL comes from the engine, never from the page (see bridge.h).

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/bridge.h"
#include "shell/result.h"

namespace shell {

// What one grant gives, and to whom.
struct Grant {
  std::string window_label;  // the grant covers pages in this window only
  bool local_pages = false;  // pages under the local asset scheme (app://localhost/...)
  // Remote pages matching "https://*.<domain>/*": https on the default port, a host of
  // one or more labels followed by "." and the domain (not the domain itself), any
  // path, query and fragment.
  std::vector<std::string> remote_domains;
  // Operation names ("window.inner_size") and program command names ("open_external").
  std::set<std::string, std::less<>> operations;
};

struct PagePermissions {
  std::vector<Grant> grants;
};

// Whether `page_url` is a page under the local asset scheme.
bool is_local_page(std::string_view page_url);
// Whether `page_url` matches "https://*.<domain>/*" as described above.
bool matches_subdomain_pattern(std::string_view page_url, std::string_view domain);

// Whether any call of the caller's could be allowed: it is a local page, or a
// grant for its window covers it.
bool may_use_bridge(const PagePermissions& permissions, const Caller& caller);
// One of the shell's operations is allowed when a grant for the caller's window
// covers the caller's page and names the operation.
Status check_operation(const PagePermissions& permissions, const Caller& caller, std::string_view operation);
// The program's own commands are allowed from local pages without a grant, and
// elsewhere only as an operation is.
Status check_command(const PagePermissions& permissions, const Caller& caller, std::string_view command);

}  // namespace shell
