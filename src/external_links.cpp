#include "src/external_links.h"

#include <cctype>

#include "shell/process.h"
#include "src/link_routing.h"

namespace corvadel {
namespace {

#if defined(__APPLE__)
constexpr const char* kUrlOpener = "open";
#else
constexpr const char* kUrlOpener = "xdg-open";
#endif

bool begins_with_scheme(std::string_view text, std::string_view scheme) {
  if (text.size() <= scheme.size() || text[scheme.size()] != ':') return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
  }
  return true;
}

// The page's own text, unless the opener would misread it: xdg-open takes a
// text that does not begin with its scheme (" https://...") for a file path,
// and an argument ends at its first NUL byte. Those get the parsed URL's
// serialization, which names the same page.
std::string_view text_for_opener(std::string_view text, const url::Url& parsed) {
  if (begins_with_scheme(text, parsed.scheme()) && text.find('\0') == std::string_view::npos) return text;
  return parsed.href();
}

}  // namespace

void open_in_external_browser(std::string_view url) {
  const auto parsed = url::parse(url);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return;
  // Nobody is told about a browser that did not start.
  (void)shell::start_program(kUrlOpener, {std::string(text_for_opener(url, *parsed))});
}

shell::NavigationDecision navigation_policy(const url::Url& target) {
  return decide_navigation(target, open_in_external_browser);
}

std::optional<shell::CommandResult> handle_command(const shell::CommandCall& call) {
  return answer_command(call, open_in_external_browser);
}

void on_open_external_event(const std::string& payload) { take_open_external_event(payload, open_in_external_browser); }

}  // namespace corvadel
