#pragma once
// The host parser: domains (through IDNA), IPv4, IPv6 and opaque hosts.

#include <string>
#include <string_view>

#include "url/record.h"
#include "url/result.h"

namespace url::detail {

// Each parser writes the host's serialization into `out` (replacing what was
// there) and returns its kind. `out` is only meaningful on success.

// Parses `input` (valid UTF-8, still percent-encoded) as the host of a
// special URL, or as an opaque host when `is_opaque` is set.
Result<HostKind> parse_host(std::string_view input, bool is_opaque, std::string& out);

// The IPv4 parser, for a domain that ends in a number.
Result<HostKind> parse_ipv4(std::string_view input, std::string& out);

// The IPv6 parser, for the text between "[" and "]".
Result<HostKind> parse_ipv6(std::string_view input, std::string& out);

// UTS #46 ToASCII with the options the URL Standard sets; false on failure.
bool domain_to_ascii(std::string_view domain, std::string& out);

}  // namespace url::detail
