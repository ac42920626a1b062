#pragma once
// The states of the basic URL parser, one per state of the standard's state
// machine ("state override" is not supported: the setters are not offered).

#include <cstdint>

namespace url::detail {

enum class State : std::uint8_t {
  scheme_start,                      // first code point: a letter starts a scheme
  scheme,                            // letters, digits, + - . up to ':'
  no_scheme,                         // relative input: needs a base
  special_relative_or_authority,     // "http:" with a same-scheme base: "//" or relative
  path_or_authority,                 // non-special "x:/": a second '/' starts the authority
  relative,                          // resolve against the base
  relative_slash,                    // after '/' in a relative input
  special_authority_slashes,         // expect "//" after a special scheme
  special_authority_ignore_slashes,  // skip any further '/' and '\'
  authority,                         // userinfo up to the last '@' before the host
  host,                              // host and optional ":port"
  port,                              // decimal digits
  file,                              // "file:" (or relative to a file base)
  file_slash,                        // "file:/"
  file_host,                         // "file://host", with the drive-letter quirk
  path_start,                        // decides whether a path follows
  path,                              // '/'-separated segments, "." and ".." resolved
  opaque_path,                       // "mailto:x", "data:...": one unsplit path
  query,                             // after '?'
  fragment,                          // after '#'
};

}  // namespace url::detail
