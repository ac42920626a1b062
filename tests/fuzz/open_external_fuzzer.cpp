// The bridge's `open_external` event and command on whatever a page may send:
// nothing crashes, an event opens at most its string `url`, and a command
// either opens its string `url` and resolves with null or is rejected naming
// the argument and the command, opening nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "src/link_routing.h"

namespace {

using nlohmann::json;

void check_event(const std::string& payload) {
  std::vector<std::string> opened;
  corvadel::take_open_external_event(payload, [&](std::string_view url) { opened.emplace_back(url); });
  FUZZ_CHECK(opened.size() <= 1);
  if (opened.empty()) return;
  const json value = json::parse(payload, nullptr, /*allow_exceptions=*/false);
  FUZZ_CHECK(value.is_object() && value.contains("url") && value["url"] == opened[0]);
}

void check_command(const json& args) {
  std::vector<std::string> opened;
  auto result =
      corvadel::answer_command({"open_external", args, {}}, [&](std::string_view url) { opened.emplace_back(url); });
  FUZZ_CHECK(result);
  const auto url = args.is_object() ? args.find("url") : args.end();
  if (*result) {
    FUZZ_CHECK(url != args.end() && url->is_string());
    FUZZ_CHECK(opened == std::vector<std::string>{url->get<std::string>()});
    FUZZ_CHECK((**result).is_null());
  } else {
    FUZZ_CHECK(url == args.end() || !url->is_string());
    FUZZ_CHECK(opened.empty());
    const auto& message = result->error().message;
    FUZZ_CHECK(message.find("`url`") != std::string::npos && message.find("`open_external`") != std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_event(text);

  // The bridge hands commands a JSON object: the input as one, else as the `url` text.
  json args = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!args.is_object()) args = {{"url", text}};
  check_command(args);
  if (text != "open_external") {
    FUZZ_CHECK(!corvadel::answer_command({text, args, {}}, [](std::string_view) { std::abort(); }));
  }
  return 0;
}
