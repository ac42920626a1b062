#pragma once
// The bridge's wire format between the page's script and native code. Pages
// may send anything, so decoding bounds what it accepts before parsing.
//
// A call travels as "<id> <json>", the id in decimal and the JSON an object
// {"name": "event.emit", "args": {...}}; keeping the id outside the JSON lets
// even an unreadable call be answered. Answers and events go back as JSON.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge.h"

namespace shell {

// Calls larger or more deeply nested than this are refused unread.
inline constexpr std::size_t kMaxCallBytes = 4 * 1024 * 1024;
inline constexpr int kMaxCallDepth = 128;
inline constexpr std::string_view kCallTooLarge = "the call is larger than the bridge accepts";
// Answers are held to the same size. An operation that can tell refuses
// before building a large answer; the dispatcher refuses any other.
inline constexpr std::size_t kMaxAnswerBytes = kMaxCallBytes;
inline constexpr std::string_view kAnswerTooLarge = "the answer is larger than the bridge's 4 MiB answer limit";

struct Request {
  std::string name;
  nlohmann::json args;  // an object; {} when the page sent none
};

struct Envelope {
  std::int64_t id = 0;
  std::string_view body;  // the JSON text after the id
};

// Splits "<id> <json>"; nothing when there is no positive decimal id.
std::optional<Envelope> open_envelope(std::string_view text);

// Parses a call's JSON: an object with a string name and an object (or no)
// args; anything else is an error for the page.
Result<Request> decode_request(std::string_view json);

// The name of a call whose JSON begins {"name":"<name>" with a short name free
// of escapes, as the bridge's page script writes every call; read without
// looking at the rest. Nothing for any other text.
std::optional<std::string_view> leading_name(std::string_view json);

// The answer to call `id`: {"id":7,"value":...} or {"id":7,"error":"..."}.
std::string encode_reply(std::int64_t id, const CommandResult& result);

// An event for the page's listener `listener`; `payload` is JSON text.
std::string encode_event(std::int64_t listener, std::string_view event, std::string_view payload);

// Compact JSON text, ASCII only (safe inside a script), invalid UTF-8 replaced.
std::string to_json_text(const nlohmann::json& value);

}  // namespace shell
