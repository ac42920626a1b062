/*
 * Joins the parser's separate parts into one href string and reads the components back out of it.
 * serialize() measures the total, writes each part in order and notes the offset at each boundary;
 * the getters then only slice between those offsets. Both sides must agree on which delimiter sits
 * at which offset, and offsets_consistent() checks that agreement. A URL without a host has no
 * "//", so several getters test the host kind before they trust an offset.
 */
#include "url/record.h"

#include <cstring>

#include "url/detail/parts.h"
#include "url/parse.h"

namespace url {

namespace {

// Writes pieces into a string already sized to hold them all.
class Cursor {
 public:
  explicit Cursor(std::string& out) : begin_(out.data()), at_(out.data()) {}
  void put(std::string_view s) {
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (s.empty()) return;
    // There is no bounds check; the size computed in serialize() has to cover every put().
    std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }
  void put(char c) { *at_++ = c; }
  std::size_t offset() const { return static_cast<std::size_t>(at_ - begin_); }

 private:
  char* begin_;
  char* at_;
};

}  // namespace

Url serialize(const detail::Parts& parts) {
  const bool has_host = parts.host_kind != HostKind::none;
  const bool has_credentials = !parts.username.empty() || !parts.password.empty();
  // "/." keeps a path starting with an empty segment from reading as a host.
  const bool needs_dot =
      !has_host && !parts.opaque_path && parts.path.size() > 1 && parts.path[0] == '/' && parts.path[1] == '/';
  // The port in decimal, written backwards from the end of port_digits.
  char port_digits[5];
  // Five places are enough for the highest port, 65535.
  std::size_t port_length = 0;
  if (has_host && parts.port >= 0) {
    int port = parts.port;
    // Tests at the end so that port 0 still yields one digit. For 80, '0' goes to index 4 and '8'
    // to index 3, with length 2.
    do {
      port_digits[sizeof port_digits - ++port_length] = static_cast<char>('0' + port % 10);
      port /= 10;
    } while (port > 0);
  }

  // This sum must mirror the writes below piece by piece: too small overruns the string, too big
  // leaves null bytes at its end.
  std::size_t size = parts.scheme.size() + 1 + parts.path.size();
  if (has_host) {
    size += 2 + parts.username.size() + parts.host.size();
    if (!parts.password.empty()) size += 1 + parts.password.size();
    if (has_credentials) size += 1;
    if (port_length > 0) size += 1 + port_length;
  }
  if (needs_dot) size += 2;
  if (parts.has_query) size += 1 + parts.query.size();
  if (parts.has_fragment) size += 1 + parts.fragment.size();

  Url url;
  url.host_kind_ = parts.host_kind;
  url.special_ = parts.special;
  url.opaque_path_ = parts.opaque_path;
  url.href_.resize(size);
  Cursor out(url.href_);
  out.put(parts.scheme);
  url.scheme_end_ = out.offset();
  out.put(':');
  if (has_host) {
    out.put("//");
    out.put(parts.username);
    url.username_end_ = out.offset();
    // An empty password drops its ':' as well, so "u:@h" is written as "u@h" and both offsets
    // coincide.
    if (!parts.password.empty()) {
      out.put(':');
      out.put(parts.password);
    }
    url.password_end_ = out.offset();
    if (has_credentials) out.put('@');
    url.host_start_ = out.offset();
    out.put(parts.host);
    url.host_end_ = out.offset();
    if (port_length > 0) {
      out.put(':');
      out.put(std::string_view(port_digits + sizeof port_digits - port_length, port_length));
    }
  } else {
    // Without a host the four offsets meet just after the scheme's ':', which makes hostname() and
    // password() empty.
    url.username_end_ = url.password_end_ = url.host_start_ = url.host_end_ = out.offset();
    if (needs_dot) out.put("/.");
  }
  // Taken after any "/.", so pathname() returns "//p" for "sc:/.//p".
  url.path_start_ = out.offset();
  out.put(parts.path);
  if (parts.has_query) {
    url.query_start_ = out.offset();
    out.put('?');
    out.put(parts.query);
  }
  if (parts.has_fragment) {
    url.fragment_start_ = out.offset();
    out.put('#');
    out.put(parts.fragment);
  }
  return url;
}

std::string_view Url::protocol() const& { return std::string_view(href_).substr(0, scheme_end_ + 1); }

std::string_view Url::scheme() const& { return std::string_view(href_).substr(0, scheme_end_); }

std::string_view Url::username() const& {
  // Without a host there is no "//", and the offset of 3 below would point into the path.
  if (host_kind_ == HostKind::none) return {};
  std::size_t start = scheme_end_ + 3;
  return std::string_view(href_).substr(start, username_end_ - start);
}

std::string_view Url::password() const& {
  if (password_end_ == username_end_) return {};
  return std::string_view(href_).substr(username_end_ + 1, password_end_ - username_end_ - 1);
}

std::string_view Url::host() const& {
  // The host kind is tested because "/." may lie between the host offsets and the path, and it is
  // not a host.
  return std::string_view(href_).substr(host_start_, host_kind_ == HostKind::none ? 0 : path_start_ - host_start_);
}

std::string_view Url::hostname() const& { return std::string_view(href_).substr(host_start_, host_end_ - host_start_); }

std::string_view Url::port() const& {
  if (host_kind_ == HostKind::none || host_end_ == path_start_) return {};
  // The 1 skips the ':' that stands at host_end_.
  return std::string_view(href_).substr(host_end_ + 1, path_start_ - host_end_ - 1);
}

std::optional<std::uint16_t> Url::port_number() const {
  std::string_view digits = port();
  if (digits.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  // The cast loses nothing, since the parser refuses ports above 65535.
  return static_cast<std::uint16_t>(value);
}

std::string_view Url::pathname() const& {
  // The path ends at whichever comes first: the query, the fragment or the end of the href.
  std::size_t end = query_start_ != absent ? query_start_ : fragment_start_ != absent ? fragment_start_ : href_.size();
  return std::string_view(href_).substr(path_start_, end - path_start_);
}

std::optional<std::string_view> Url::query() const& {
  if (query_start_ == absent) return std::nullopt;
  std::size_t end = fragment_start_ != absent ? fragment_start_ : href_.size();
  return std::string_view(href_).substr(query_start_ + 1, end - query_start_ - 1);
}

std::optional<std::string_view> Url::fragment() const& {
  if (fragment_start_ == absent) return std::nullopt;
  return std::string_view(href_).substr(fragment_start_ + 1);
}

std::string_view Url::search() const& {
  auto q = query();
  // For "a?" query() holds an empty view, but the '?' alone is not returned here.
  if (!q || q->empty()) return {};
  return std::string_view(href_).substr(query_start_, q->size() + 1);
}

std::string_view Url::hash() const& {
  auto f = fragment();
  if (!f || f->empty()) return {};
  return std::string_view(href_).substr(fragment_start_);
}

std::string Url::origin() const {
  std::string_view s = scheme();
  if (s == "blob") {
    // A blob URL's origin is that of the URL in its path, when that is http(s).
    auto inner = url::parse(pathname());
    // The recursion ends after one step, as the inner URL is http or https.
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp") {
    std::string out(protocol());
    out += "//";
    // host() brings a non-default port along, so it is part of the origin.
    out += host();
    return out;
  }
  return "null";
}

bool Url::offsets_consistent() const {
  std::size_t end = href_.size();
  // The size test comes first so that the index after it is valid.
  bool ordered = scheme_end_ < end && href_[scheme_end_] == ':' && scheme_end_ <= username_end_ &&
                 username_end_ <= password_end_ && password_end_ <= host_start_ && host_start_ <= host_end_ &&
                 host_end_ <= path_start_ && path_start_ <= end;
  // The checks below index with these offsets, so they may run only once the order is known to
  // hold.
  if (!ordered) return false;
  if (host_kind_ != HostKind::none) {
    if (href_.compare(scheme_end_, 3, "://") != 0) return false;
    if (password_end_ != username_end_ && href_[username_end_] != ':') return false;
    // A gap between password and host can only be the '@'.
    if (host_start_ != password_end_ && href_[host_start_ - 1] != '@') return false;
    if (host_end_ != path_start_ && href_[host_end_] != ':') return false;
  } else if (host_start_ != scheme_end_ + 1 || host_end_ != host_start_) {
    return false;
  }
  if (query_start_ != absent && (query_start_ < path_start_ || href_[query_start_] != '?')) return false;
  if (fragment_start_ != absent) {
    if (fragment_start_ < path_start_ || href_[fragment_start_] != '#') return false;
    // A '?' after the '#' belongs to the fragment, so a query may not start there.
    if (query_start_ != absent && query_start_ > fragment_start_) return false;
  }
  return true;
}

}  // namespace url
