/*
 * Sorts a scheme name into a SchemeKind and gives the default port for that kind.
 */
#include "url/detail/scheme.h"

namespace url::detail {

// The length picks at most two candidates to compare. Matching is exact: "HTTP" and "http:" both
// give other.
SchemeKind classify_scheme(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      if (scheme == "ws") return SchemeKind::ws;
      break;
    case 3:
      if (scheme == "wss") return SchemeKind::wss;
      if (scheme == "ftp") return SchemeKind::ftp;
      break;
    case 4:
      if (scheme == "http") return SchemeKind::http;
      if (scheme == "file") return SchemeKind::file;
      break;
    case 5:
      if (scheme == "https") return SchemeKind::https;
      break;
  }
  return SchemeKind::other;
}

// -1 means there is no default port; it lies outside 0 to 65535, so no real port equals it.
int default_port(SchemeKind kind) {
  switch (kind) {
    case SchemeKind::http:
    case SchemeKind::ws: return 80;
    case SchemeKind::https:
    case SchemeKind::wss: return 443;
    case SchemeKind::ftp: return 21;
    case SchemeKind::file:
    case SchemeKind::other: return -1;
  }
  return -1;
}

}  // namespace url::detail
