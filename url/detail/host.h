#pragma once
// The host parser: domains (through IDNA), IPv4, IPv6 and opaque hosts.

#include <optional>
#include <string>
#include <string_view>

#include "url/record.h"
#include "url/result.h"

namespace url::detail {

struct Host {
  HostKind kind;
  std::string serialized;
};

// Parses `input` (valid UTF-8, still percent-encoded) as the host of a
// special URL, or as an opaque host when `is_opaque` is set.
Result<Host> parse_host(std::string_view input, bool is_opaque);

// The IPv4 parser, for a domain that ends in a number.
Result<Host> parse_ipv4(std::string_view input);

// The IPv6 parser, for the text between "[" and "]".
Result<Host> parse_ipv6(std::string_view input);

// UTS #46 ToASCII with the options the URL Standard sets; failure is
// Failure::domain_to_ascii.
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace url::detail
