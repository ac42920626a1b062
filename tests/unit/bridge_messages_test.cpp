/*
 * Checks both directions of the bridge's JSON text. Incoming calls go through decode_request,
 * which reads the whole call, or leading_name, which takes just the name from the start of the
 * text. Outgoing answers and events must come out as exact ASCII strings. The tests share no
 * state.
 */
#include "shell/bridge/bridge_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

// Missing and null args are both accepted, while an array is refused with the command's name in
// the message.
TEST(BridgeMessages, DecodesOnlyObjectsWithANameAndObjectArgs) {
  struct Case {
    std::string json;
    std::string error;  // empty: decodes
  };
  // The 200 nested arrays are refused for depth, not for being no object, so depth is judged
  // before shape. The long run of brackets inside a string shows that the count skips string
  // contents.
  const Case cases[] = {
      {R"({"name":"open_external","args":{"url":"https://a.example/"}})", ""},
      {R"({"name":"app.version"})", ""},
      {R"({"name":"app.version","args":null})", ""},
      {R"({"name":"x","args":[1]})", "the arguments of `x` are not a JSON object"},
      {R"({"args":{}})", "the call has no command name"},
      {R"({"name":5})", "the call has no command name"},
      {R"([1,2])", "the call is not a JSON object"},
      {R"({"name":"x",)", "the call is not a JSON object"},
      {R"({"name":"\ud800"})", "the call is not a JSON object"},  // a lone surrogate
      {"{\"name\":\"\xff\"}", "the call is not a JSON object"},   // not UTF-8
      {std::string(200, '[') + std::string(200, ']'), "the call is nested too deeply"},
      {R"({"name":"x","args":{"s":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"["}})",
       ""},  // brackets inside strings, and an escaped quote, do not count
  };
  for (const auto& c : cases) {
    auto request = shell::decode_request(c.json);
    if (c.error.empty()) {
      EXPECT_TRUE(request) << c.json << ": " << request.error().message;
    } else {
      ASSERT_FALSE(request) << c.json;
      EXPECT_EQ(request.error().message, c.error);
    }
  }
}

// The depth error comes back although the brackets sit inside args. In the second call the string
// alone fills kMaxCallBytes, so the JSON around it takes the text over the limit.
TEST(BridgeMessages, RefusesHugeAndDeepCallsWithoutParsingThem) {
  const std::string deep = R"({"name":"x","args":{"p":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
  EXPECT_EQ(shell::decode_request(deep).error().message, "the call is nested too deeply");
  const std::string huge = R"({"name":"x","args":{"p":")" + std::string(shell::kMaxCallBytes, 'a') + "\"}}";
  EXPECT_EQ(shell::decode_request(huge).error().message, "the call is larger than the bridge accepts");
}

// The text must begin with exactly {"name":" and no spaces. What follows the closing quote is not
// checked: the event.emit case breaks off after 1000 open brackets and still gives its name. An
// empty name is returned as empty text, distinct from nullopt, and 256 characters is the longest
// accepted.
TEST(BridgeMessages, LeadingNameIsReadOnlyFromThePageScriptsOwnForm) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {R"({"name":"app.version","args":{}})", "app.version"},
      {R"({"name":"event.emit","args":{"p":)" + std::string(1000, '[') + "x", "event.emit"},
      {R"({"name":""})", ""},
      {R"({"name":")" + std::string(256, 'n') + R"("})", std::string(256, 'n')},
      {R"({"name":")" + std::string(257, 'n') + R"("})", std::nullopt},  // longer than any name
      {R"({"name":"a\"b"})", std::nullopt},                              // escapes are left to the parser
      {"{\"name\":\"a\nb\"}", std::nullopt},
      {R"({"args":{},"name":"app.version"})", std::nullopt},
      {R"( {"name":"app.version"})", std::nullopt},
      {R"({"name": "app.version"})", std::nullopt},
      {R"({"name":"app.version)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [json, name] : cases) {
    const auto read = shell::leading_name(json);
    // The printed text is cut to 80 characters because one case runs past 1000.
    EXPECT_EQ(read ? std::optional<std::string>(*read) : std::nullopt, name) << json.substr(0, 80);
  }
}

TEST(BridgeMessages, AnswersAndEventsAreAsciiJson) {
  const auto resolved = shell::encode_answer(nlohmann::json(nullptr));
  EXPECT_EQ(std::pair(resolved.resolved, resolved.json), std::pair(true, std::string("null")));
  const auto rejected = shell::encode_answer(shell::Error{"no \u00e9\n"});
  EXPECT_EQ(std::pair(rejected.resolved, rejected.json), std::pair(false, std::string(R"("no \u00e9\n")")));
  EXPECT_EQ(shell::encode_event({2, 5}, "open_\u00e9", R"({"url":"x"})"),
            R"({"event":"open_\u00e9","ids":[2,5],"payload":{"url":"x"}})");
  EXPECT_EQ(shell::encode_event({}, "e", "null"), R"({"event":"e","ids":[],"payload":null})");
  EXPECT_EQ(shell::to_json_text(nlohmann::json("a\xffz\u2028")), R"("a\ufffdz\u2028")");
}

}  // namespace
