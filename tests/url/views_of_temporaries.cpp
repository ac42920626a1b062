// Compiled by CTest once per CASE. Case 0 takes views from a URL that lives on
// and must compile; every other case takes a view out of a temporary, which
// would read freed memory, and must be refused by the compiler.
#include "url/url.h"

int main() {
#if CASE == 0
  auto parsed = url::parse("https://a.example/p?q");
  std::string_view path = parsed->pathname();
  std::string_view query = parsed.value().query().value_or("");
  return static_cast<int>(path.size() + query.size());
#elif CASE == 1
  auto path = url::parse("https://a.example/p")->pathname();
  return static_cast<int>(path.size());
#elif CASE == 2
  int count = 0;
  for (char c : (*url::parse("https://a.example/p")).pathname()) count += c;
  return count;
#elif CASE == 3
  auto host = url::parse("https://a.example/p").value().hostname();
  return static_cast<int>(host.size());
#elif CASE == 4
  auto query = url::parse("https://a.example/p?q").value().query();
  return static_cast<int>(query->size());
#endif
}
