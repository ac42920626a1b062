#include "url/detail/encode_sets.h"
#include "url/detail/host.h"
#include "url/detail/utf8.h"
#include "url/encoding.h"

namespace url::detail {

namespace {

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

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

Result<Host> parse_opaque_host(std::string_view input) {
  for (char c : input)
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c)))
      return Failure::host_invalid_code_point;
  Host host{HostKind::opaque, {}};
  host.serialized.reserve(input.size());
  append_encoded(host.serialized, input, c0_control_set);
  return host;
}

}  // namespace

Result<Host> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return Failure::ipv6_invalid;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (is_opaque) return parse_opaque_host(input);

  auto ascii = input.find('%') == std::string_view::npos
                   ? domain_to_ascii(input)
                   : domain_to_ascii(utf8_decode_lossy(percent_decode(input)));
  if (!ascii) return ascii.error();
  for (char c : *ascii)
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c)))
      return Failure::domain_invalid_code_point;
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return Host{HostKind::domain, *std::move(ascii)};
}

}  // namespace url::detail
