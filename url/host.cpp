#include "url/detail/host.h"
#include "url/detail/encode_sets.h"
#include "url/detail/utf8.h"
#include "url/encoding.h"

namespace url::detail {

namespace {

// The forbidden host code points.
constexpr ByteClass forbidden_host{0, std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17), false};
// The forbidden domain code points: those, C0 controls, '%' and DEL. (Non-ASCII
// bytes are in the class too, but never in a domain that ToASCII returned.)
constexpr ByteClass forbidden_domain{0x21, "#/:<>?@[\\]^|%"};

template <const ByteClass& set>
bool contains_any(std::string_view s) {
  return find_first<set>(s) != s.size();
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The last label (ignoring one trailing empty label) is a decimal number, or
// "0x" followed by hex digits: such a domain must be an IPv4 address.
bool ends_in_a_number(std::string_view domain) {
  if (!domain.empty() && domain.back() == '.') {
    domain.remove_suffix(1);
    if (domain.empty()) return false;
  }
  std::size_t dot = domain.rfind('.');
  std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  if (all_digits) return true;
  if (last.size() < 2 || last[0] != '0' || (last[1] != 'x' && last[1] != 'X')) return false;
  for (char c : last.substr(2))
    if (!is_ascii_hex_digit(c)) return false;
  return true;
}

Result<HostKind> parse_opaque_host(std::string_view input, std::string& out) {
  if (contains_any<forbidden_host>(input)) return Failure::host_invalid_code_point;
  out.clear();
  append_encoded<c0_control_set>(out, input);
  return out.empty() ? HostKind::empty : HostKind::opaque;
}

}  // namespace

Result<HostKind> parse_host(std::string_view input, bool is_opaque, std::string& out) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return Failure::ipv6_invalid;
    return parse_ipv6(input.substr(1, input.size() - 2), out);
  }
  if (is_opaque) return parse_opaque_host(input, out);

  bool converted = input.find('%') == std::string_view::npos
                       ? domain_to_ascii(input, out)
                       : domain_to_ascii(utf8_decode_lossy(percent_decode(input)), out);
  if (!converted) return Failure::domain_to_ascii;
  if (contains_any<forbidden_domain>(out)) return Failure::domain_invalid_code_point;
  if (ends_in_a_number(out)) {
    std::string domain = std::move(out);
    return parse_ipv4(domain, out);
  }
  return HostKind::domain;
}

}  // namespace url::detail
