#pragma once
// The rules of external link routing with the URL opener as a parameter. The
// program binds them to open_in_external_browser (src/external_links.h); tests
// and the fuzzer bind them to a recorder, so that nothing is started.

#include <functional>
#include <optional>
#include <string_view>

#include "shell/bridge/bridge.h"
#include "shell/window.h"
#include "url/url.h"

namespace corvadel {

// Hands a URL text to the default browser, or records it.
using UrlOpener = std::function<void(std::string_view url)>;

// Which navigations stay in the window: the action URL and the custom scheme
// open their target outside, payment and outside web pages go outside, the
// game's hosts, local pages and everything else stay.
shell::NavigationDecision decide_navigation(const url::Url& target, const UrlOpener& open);

// The command `open_external`: opens its `url` argument and resolves with null;
// nothing for other commands.
std::optional<shell::CommandResult> answer_command(const shell::CommandCall& call, const UrlOpener& open);

// The event `open_external`: opens the `url` member of a payload object; any
// other payload is ignored.
void take_open_external_event(std::string_view payload, const UrlOpener& open);

}  // namespace corvadel
