#pragma once
// The URL record while the parser builds it: one field per component, as the
// standard defines the record. url::serialize turns it into a url::Url.

#include <string>

#include "url/detail/scheme.h"
#include "url/record.h"

namespace url::detail {

struct Parts {
  std::string scheme;
  SchemeKind scheme_kind = SchemeKind::other;
  bool special = false;  // scheme_kind is not other
  std::string username;
  std::string password;
  HostKind host_kind = HostKind::none;
  std::string host;  // serialized; meaningful unless host_kind is none
  int port = -1;     // -1: none
  // The path as it serializes: "/seg1/seg2" ("" is the empty list), or the
  // opaque path itself when opaque_path is set.
  std::string path;
  bool opaque_path = false;
  bool has_query = false;
  std::string query;
  bool has_fragment = false;
  std::string fragment;

  // Empties every field but keeps the strings' capacity for the next parse.
  void clear() {
    scheme.clear();
    scheme_kind = SchemeKind::other;
    special = false;
    username.clear();
    password.clear();
    host_kind = HostKind::none;
    host.clear();
    port = -1;
    path.clear();
    opaque_path = false;
    has_query = false;
    query.clear();
    has_fragment = false;
    fragment.clear();
  }
};

}  // namespace url::detail

namespace url {
// Serializes the record into a Url (defined in record.cpp).
Url serialize(const detail::Parts& parts);
}  // namespace url
