/*
 * Decides what a caller may do from its window label and the URL it committed. A grant must first
 * cover the caller, then name the operation or command. The three entry points differ in how they
 * treat local pages: these may use the bridge and run program commands without a grant, but need
 * one for the shell's operations. URLs that do not parse match nothing.
 */
#include "shell/bridge/permissions.h"

#include <algorithm>

#include "shell/local_scheme.h"
#include "url/url.h"

namespace shell {
namespace {

// One or more non-empty labels, each followed by a dot.
bool is_labels_then_dot(std::string_view prefix) {
  // For the domain example.com, a.b.example.com leaves "a.b." and passes; example.com itself
  // leaves nothing, and badexample.com leaves "bad" without a dot, so both fail.
  if (prefix.empty() || prefix.front() == '.' || prefix.back() != '.') return false;
  return prefix.find("..") == std::string_view::npos;
}

bool covers(const Grant& grant, const Caller& caller) {
  // The window label must match for local and remote pages alike.
  if (grant.window_label != caller.window_label) return false;
  if (grant.local_pages && is_local_page(caller.url)) return true;
  return std::any_of(grant.remote_domains.begin(), grant.remote_domains.end(),
                     [&](const std::string& domain) { return matches_subdomain_pattern(caller.url, domain); });
}

bool granted(const PagePermissions& permissions, const Caller& caller, std::string_view name) {
  return std::any_of(permissions.grants.begin(), permissions.grants.end(),
                     [&](const Grant& grant) { return covers(grant, caller) && grant.operations.contains(name); });
}

}  // namespace

bool is_local_page(std::string_view page_url) {
  auto page = url::parse(page_url);
  return page && page->scheme() == kLocalScheme && page->hostname() == "localhost" && !page->port_number();
}

bool matches_subdomain_pattern(std::string_view page_url, std::string_view domain) {
  auto page = url::parse(page_url);
  // Remote rights need https, no port number and a domain name, so an IP address never matches by
  // its ending.
  if (!page || page->scheme() != "https" || page->port_number() || page->host_kind() != url::HostKind::domain) {
    return false;
  }
  const std::string_view host = page->hostname();
  // An empty domain is refused here, since every host ends with the empty string.
  if (domain.empty() || !host.ends_with(domain)) return false;
  return is_labels_then_dot(host.substr(0, host.size() - domain.size()));
}

bool may_use_bridge(const PagePermissions& permissions, const Caller& caller) {
  if (is_local_page(caller.url)) return true;
  // A covering grant with no operations opens nothing, so its page is turned away before its call
  // is decoded.
  return std::any_of(permissions.grants.begin(), permissions.grants.end(),
                     [&](const Grant& grant) { return covers(grant, caller) && !grant.operations.empty(); });
}

Status check_operation(const PagePermissions& permissions, const Caller& caller, std::string_view operation) {
  // An empty Status means allowed; callers treat a value as the refusal.
  if (granted(permissions, caller, operation)) return std::nullopt;
  return Error{"operation " + std::string(operation) + " not allowed"};
}

Status check_command(const PagePermissions& permissions, const Caller& caller, std::string_view command) {
  if (is_local_page(caller.url) || granted(permissions, caller, command)) return std::nullopt;
  return Error{"command " + std::string(command) + " not allowed"};
}

}  // namespace shell
