#pragma once
// The bridge's wire format between the page's side and native code. Pages
// may send anything, so decoding bounds what it accepts before parsing.
//
// A call travels as the JSON object {"name": "event.emit", "args": {...}},
// with the transport's own reply; its answer goes back as JSON text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge.h"
#include "shell/bridge/bridge_limits.h"

namespace shell {

// Answers are held to the same size. An operation that can tell refuses
// before building a large answer; the dispatcher refuses any other.
inline constexpr std::size_t kMaxAnswerBytes = kMaxCallBytes;
inline constexpr std::string_view kAnswerTooLarge = "the answer is larger than the bridge's 4 MiB answer limit";

struct Request {
  std::string name;
  nlohmann::json args;  // an object; {} when the page sent none
};

// An answer as the bridge carries it back: the value's JSON text when the
// call resolves, else the error text as a JSON string.
struct Answer {
  bool resolved = false;
  std::string json;
};

// Parses a call's JSON: an object with a string name and an object (or no)
// args; anything else is an error for the page.
Result<Request> decode_request(std::string_view json);

// The name of a call whose JSON begins {"name":"<name>" with a short name free
// of escapes, as the bridge's page script writes every call; read without
// looking at the rest. Nothing for any other text.
std::optional<std::string_view> leading_name(std::string_view json);

Answer encode_answer(const CommandResult& result);

// An event for a document's listeners `listeners`, all of which hear it:
// {"event":"...","ids":[...],"payload":...}; `payload` is JSON text.
std::string encode_event(const std::vector<std::int64_t>& listeners, std::string_view event, std::string_view payload);

// Compact JSON text, ASCII only (safe inside a script), invalid UTF-8 replaced.
std::string to_json_text(const nlohmann::json& value);

}  // namespace shell
