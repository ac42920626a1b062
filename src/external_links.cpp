#include "src/external_links.h"

#include <algorithm>
#include <cctype>
#include <chrono>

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

// ASCII whitespace and control characters, NUL included.
bool holds_space_or_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

// The page's own text, unless the opener could misread it: xdg-open takes a
// text that does not begin with its scheme (" https://...") for a file path,
// reads its argument line by line in places (a line feed can make a later line
// a file:// URL), and an argument ends at its first NUL byte. Those get the
// parsed URL's serialization, which names the same page.
std::string_view text_for_opener(std::string_view text, const url::Url& parsed) {
  if (begins_with_scheme(text, parsed.scheme()) && !holds_space_or_control(text)) return text;
  return parsed.href();
}

// Frames and the event reach the opener without a click, so a page could
// otherwise start thousands of browser tabs.
constexpr int kOpensAtOnce = 5;
constexpr std::chrono::seconds kOpenPeriod{1};

}  // namespace

void open_in_external_browser(std::string_view url) {
  static TokenBucket limit(kOpensAtOnce, kOpenPeriod);
  start_url_opener(url, limit);
}

void start_url_opener(std::string_view url, TokenBucket& limit) {
  const auto parsed = url::parse(url);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return;
  // Dropped as silently as a browser that did not start: nobody is told.
  if (!limit.try_take()) return;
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
