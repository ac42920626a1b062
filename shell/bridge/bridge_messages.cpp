/*
 * Turns call text into a Request, and results and events into JSON text. Decoding goes from cheap
 * to costly: the size check, then a depth scan without recursion, then the parser, so the parser
 * only sees text within both limits. A separate quick path reads just the name at the front of a
 * call. Text on its way out goes through one serializer, except an event's payload, which is
 * inserted as it stands.
 */
#include "shell/bridge/bridge_messages.h"

#include <algorithm>

namespace shell {
namespace {

// Nesting depth of JSON text, counted without parsing it, so that a hostile
// call cannot make the parser or the serializer recurse without bound.
bool nested_deeper_than(std::string_view json, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (in_string) {
      // Skips the escaped character, so in "a\"[" the inner quote does not end the string and the
      // bracket is not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 128, the 128th open bracket passes and the 129th ends the scan.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<Request> decode_request(std::string_view json) {
  if (json.size() > kMaxCallBytes) return Error{std::string(kCallTooLarge)};
  if (nested_deeper_than(json, kMaxCallDepth)) return Error{"the call is nested too deeply"};
  auto call = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (call.is_discarded() || !call.is_object()) return Error{"the call is not a JSON object"};
  auto name = call.find("name");
  if (name == call.end() || !name->is_string()) return Error{"the call has no command name"};
  Request request{name->get<std::string>(), nlohmann::json::object()};
  // A null args counts as none, leaving the empty object set above.
  if (auto args = call.find("args"); args != call.end() && !args->is_null()) {
    if (!args->is_object()) return Error{"the arguments of `" + request.name + "` are not a JSON object"};
    request.args = std::move(*args);
  }
  return request;
}

std::optional<std::string_view> leading_name(std::string_view json) {
  constexpr std::string_view kStart = R"({"name":")";
  constexpr std::size_t kMaxNameBytes = 256;
  if (!json.starts_with(kStart)) return std::nullopt;
  // The extra byte leaves room for the closing quote: a name of 256 bytes is found, one of 257 is
  // not.
  const std::string_view rest = json.substr(kStart.size(), kMaxNameBytes + 1);
  const auto end = rest.find('"');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view name = rest.substr(0, end);
  // A backslash would need decoding, so such a name is turned down. The cast keeps bytes from 0x80
  // up from comparing as negative where char is signed.
  const bool plain =
      std::all_of(name.begin(), name.end(), [](char c) { return c != '\\' && static_cast<unsigned char>(c) >= 0x20; });
  if (!plain) return std::nullopt;
  return name;
}

std::string to_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/true, nlohmann::json::error_handler_t::replace);
}

Answer encode_answer(const CommandResult& result) {
  if (result) return Answer{true, to_json_text(*result)};
  return Answer{false, to_json_text(result.error().message)};
}

std::string encode_event(const std::vector<std::int64_t>& listeners, std::string_view event, std::string_view payload) {
  std::string ids;
  // Listeners 3 and 7 give "3,7"; the comma is added only once ids has text.
  for (const std::int64_t id : listeners) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  // The payload is already JSON text: spliced in rather than parsed again.
  return R"({"event":)" + to_json_text(std::string(event)) + R"(,"ids":[)" + ids + R"(],"payload":)" +
         std::string(payload) + "}";
}

}  // namespace shell
