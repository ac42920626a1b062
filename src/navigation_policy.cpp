#include <string>

#include "corvadel/build_settings.h"
#include "shell/local_scheme.h"
#include "src/link_routing.h"

namespace corvadel {
namespace {

// How a page asks for a URL to be opened outside: a path holding the action
// path with the target as the "url" query value, or the target behind the
// custom scheme.
constexpr std::string_view kActionPath = "__shell_action__/open_external";
constexpr std::string_view kTargetKey = "url";
constexpr std::string_view kCustomSchemePrefix = "corvadel-open-external:";

// Domain tests look at the whole URL text, not only its host.
bool mentions(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

shell::NavigationDecision decide_navigation(const url::Url& target, const UrlOpener& open) {
  using enum shell::NavigationDecision;
  static const std::string local_prefix = std::string(shell::kLocalScheme) + "://";
  const std::string_view text = target.href();

  if (mentions(target.pathname(), kActionPath)) {
    // Only the first "url" pair counts; the page stays whether or not there is one.
    for (const auto& [name, value] : url::parse_form_urlencoded(target.query().value_or(""))) {
      if (name == kTargetKey) {
        open(value);
        break;
      }
    }
    return Block;
  }
  if (text.starts_with(kCustomSchemePrefix)) {
    // Percent-decoding only: a '+' stays a '+'.
    open(url::utf8_decode_lossy(url::percent_decode(text.substr(kCustomSchemePrefix.size()))));
    return Block;
  }
  // Before the game's domains, so that a game page mentioning the payment
  // provider goes outside too.
  if (mentions(text, build::kPaymentDomain)) {
    open(text);
    return Block;
  }
  if (mentions(text, build::kSiteDomain) || mentions(text, build::kHostingDomain) || mentions(text, "localhost")) {
    return Allow;
  }
  if (text.starts_with(local_prefix)) return Allow;
  if (text.starts_with("http://") || text.starts_with("https://")) {
    open(text);
    return Block;
  }
  return Allow;
}

}  // namespace corvadel
