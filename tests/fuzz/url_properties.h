#pragma once
// What every parsed URL must satisfy, whatever the input was.

#include <string>

#include "fuzz_check.h"
#include "url/url.h"

inline void check_parsed_url(const url::Url& u) {
  FUZZ_CHECK(u.offsets_consistent());
  // Everything outside printable ASCII is percent-encoded or punycode.
  for (char c : u.href()) FUZZ_CHECK(c >= 0x20 && c <= 0x7E);

  // Serializing, then parsing again, is a fixed point.
  auto again = url::parse(u.href());
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->href() == u.href());
  FUZZ_CHECK(again->host_kind() == u.host_kind());
  FUZZ_CHECK(again->has_opaque_path() == u.has_opaque_path());

  // The getters are the parts href is made of.
  std::string_view href = u.href();
  FUZZ_CHECK(href.substr(0, u.protocol().size()) == u.protocol());
  FUZZ_CHECK(href.substr(href.size() - u.hash().size()) == u.hash());
  std::string origin = u.origin();
  if (origin != "null" && u.scheme() != "blob")
    FUZZ_CHECK(origin == std::string(u.protocol()) + "//" + std::string(u.host()));
}
