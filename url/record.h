#pragma once
// url::Url: a parsed URL, kept as its serialization (href) plus the offsets
// of its components, so copying one is one string copy and every getter is a
// slice of that string.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace url {

namespace detail {
struct Parts;
}

// What kind of host a URL has.
enum class HostKind : std::uint8_t {
  none,    // no host: "mailto:x", "sc:/path"
  empty,   // "file:///tmp", "sc:///x"
  domain,  // an ASCII domain after IDNA processing
  ipv4,
  ipv6,    // serialized with brackets
  opaque,  // the host of a non-special URL, percent-encoded
};

// Ownership: every std::string_view a getter returns points into this Url's
// own storage. It stays valid while this Url lives and is not assigned to;
// copy it into a std::string to keep it longer.
class Url {
 public:
  // The getters return what the URL API of browsers returns.
  std::string_view href() const& { return href_; }  // "https://a.example:8080/p?q#f"
  std::string_view protocol() const&;               // "https:"
  std::string_view username() const&;
  std::string_view password() const&;
  std::string_view host() const&;      // "a.example:8080"
  std::string_view hostname() const&;  // "a.example"; "[::1]" for IPv6
  std::string_view port() const&;      // "8080"; "" for none or the default
  std::string_view pathname() const&;  // "/p"
  std::string_view search() const&;    // "?q"; "" when the query is empty or absent
  std::string_view hash() const&;      // "#f"; "" when the fragment is empty or absent
  std::string origin() const;          // "https://a.example:8080", or "null"

  // The same record, closer to its definition.
  std::string_view scheme() const&;             // "https"
  bool is_special() const { return special_; }  // http, https, ws, wss, ftp, file
  HostKind host_kind() const { return host_kind_; }
  std::optional<std::uint16_t> port_number() const;  // absent for none or the default
  bool has_opaque_path() const { return opaque_path_; }
  std::optional<std::string_view> query() const&;     // without "?"; absent unlike ""
  std::optional<std::string_view> fragment() const&;  // without "#"; absent unlike ""

  // A view taken from a temporary would dangle at the end of the statement, so
  // the getters that return views work on lvalues only.
  std::string_view href() const&& = delete;
  std::string_view protocol() const&& = delete;
  std::string_view username() const&& = delete;
  std::string_view password() const&& = delete;
  std::string_view host() const&& = delete;
  std::string_view hostname() const&& = delete;
  std::string_view port() const&& = delete;
  std::string_view pathname() const&& = delete;
  std::string_view search() const&& = delete;
  std::string_view hash() const&& = delete;
  std::string_view scheme() const&& = delete;
  std::optional<std::string_view> query() const&& = delete;
  std::optional<std::string_view> fragment() const&& = delete;

  // Checks that the offsets agree with href: used by tests and fuzzers.
  bool offsets_consistent() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend Url serialize(const detail::Parts& parts);
  Url() = default;

  static constexpr std::size_t absent = std::string::npos;

  std::string href_;
  std::size_t scheme_end_ = 0;    // the ':' after the scheme
  std::size_t username_end_ = 0;  // end of the username (host URLs only)
  std::size_t password_end_ = 0;  // end of the password; == username_end_ without one
  std::size_t host_start_ = 0;
  std::size_t host_end_ = 0;  // a ':' before the port follows when there is one
  std::size_t path_start_ = 0;
  std::size_t query_start_ = absent;     // the '?', if any
  std::size_t fragment_start_ = absent;  // the '#', if any
  HostKind host_kind_ = HostKind::none;
  bool special_ = false;
  bool opaque_path_ = false;
};

}  // namespace url
