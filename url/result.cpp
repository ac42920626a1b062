/*
 * Maps each parse failure to a fixed name, which url-parse prints when it reports an error.
 */
#include "url/result.h"

namespace url {

// The views refer to string literals, so they stay valid for the whole run.
std::string_view describe(Failure failure) {
  switch (failure) {
    case Failure::input_too_long: return "input-too-long";
    case Failure::missing_scheme_non_relative_url: return "missing-scheme-non-relative-URL";
    case Failure::host_missing: return "host-missing";
    case Failure::host_invalid_code_point: return "host-invalid-code-point";
    case Failure::domain_to_ascii: return "domain-to-ASCII";
    case Failure::domain_invalid_code_point: return "domain-invalid-code-point";
    case Failure::ipv4_invalid: return "IPv4-invalid";
    case Failure::ipv4_out_of_range: return "IPv4-out-of-range-part";
    case Failure::ipv6_invalid: return "IPv6-invalid";
    case Failure::port_invalid: return "port-invalid";
    case Failure::port_out_of_range: return "port-out-of-range";
  }
  // With no default above, compilers can warn about an enumerator without a case; only a value
  // outside the named ones gets here.
  return "unknown";
}

}  // namespace url
