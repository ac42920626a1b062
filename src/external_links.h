#pragma once
// External link routing: which navigations leave the window for the default
// browser, and the three ways a URL gets there (the navigation policy, and the
// bridge's command and event `open_external`). The rules themselves are in
// src/link_routing.h.

#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/bridge.h"
#include "shell/window.h"
#include "src/token_bucket.h"
#include "url/url.h"

namespace corvadel {

// Starts the system's URL opener on `url` if it is an absolute http or https
// URL, without waiting for it; any failure is ignored. Every entry point shares
// one limit: five opens at once, then one a second; calls beyond it are dropped.
void open_in_external_browser(std::string_view url);

// The same within a limit of the caller's own.
void start_url_opener(std::string_view url, TokenBucket& limit);

// The main window's navigation handler.
shell::NavigationDecision navigation_policy(const url::Url& target);

// The program's commands: `open_external` only.
std::optional<shell::CommandResult> handle_command(const shell::CommandCall& call);

// The application's listener for the event `open_external`.
void on_open_external_event(const std::string& payload);

}  // namespace corvadel
