#include "url/detail/scheme.h"

namespace url::detail {

namespace {

struct SpecialScheme {
  std::string_view name;
  int default_port;  // -1: none
};

constexpr SpecialScheme special_schemes[] = {
    {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}, {"file", -1},
};

const SpecialScheme* find_special(std::string_view scheme) {
  for (const auto& s : special_schemes)
    if (s.name == scheme) return &s;
  return nullptr;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) { return find_special(scheme) != nullptr; }

std::optional<int> default_port(std::string_view scheme) {
  const SpecialScheme* s = find_special(scheme);
  if (s == nullptr || s->default_port < 0) return std::nullopt;
  return s->default_port;
}

}  // namespace url::detail
