// The bridge's `open_external` command and event. Kept free of the platform so
// that the fuzzer can build it alone.

#include <string>

#include <nlohmann/json.hpp>

#include "src/link_routing.h"

namespace corvadel {
namespace {

constexpr std::string_view kOpenExternal = "open_external";
constexpr std::string_view kUrl = "url";

}  // namespace

std::optional<shell::CommandResult> answer_command(const shell::CommandCall& call, const UrlOpener& open) {
  if (call.name != kOpenExternal) return std::nullopt;
  const auto url = call.args.find(kUrl);
  if (url == call.args.end()) return shell::argument_error(kOpenExternal, kUrl, "missing required key");
  if (!url->is_string()) return shell::argument_error(kOpenExternal, kUrl, "expected a string");
  open(url->get_ref<const std::string&>());
  return shell::CommandResult(nlohmann::json(nullptr));
}

void take_open_external_event(std::string_view payload, const UrlOpener& open) {
  // JSON text holds no raw NUL, but the reader would take one for the end of its input.
  if (payload.find('\0') != std::string_view::npos) return;
  const auto value = nlohmann::json::parse(payload.begin(), payload.end(), nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return;  // also what a payload that does not parse leaves
  const auto url = value.find(kUrl);
  if (url != value.end() && url->is_string()) open(url->get_ref<const std::string&>());
}

}  // namespace corvadel
