#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/link_routing.h"

namespace {

using nlohmann::json;

struct OpenedUrls {
  std::vector<std::string> opened;
  corvadel::UrlOpener opener() {
    return [this](std::string_view url) { opened.emplace_back(url); };
  }
};

TEST(OpenExternalCommand, OpensAStringUrlAndResolvesWithNull) {
  const struct {
    json args;
    std::vector<std::string> opened;
  } cases[] = {
      {{{"url", "https://www.example.org/a?b=1#c"}}, {"https://www.example.org/a?b=1#c"}},
      {{{"url", "file:///etc/passwd"}, {"other", 1}}, {"file:///etc/passwd"}},  // the opener refuses it
      {{{"url", ""}}, {""}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.args.dump());
    OpenedUrls recorder;
    auto result = corvadel::answer_command({"open_external", test.args, {}}, recorder.opener());
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result) << result->error().message;
    EXPECT_EQ(**result, json(nullptr));
    EXPECT_EQ(recorder.opened, test.opened);
  }
}

TEST(OpenExternalCommand, RejectsAMissingOrNonStringUrl) {
  const std::string rejection = "invalid args `url` for command `open_external`: ";
  const struct {
    json args;
    std::string problem;
  } cases[] = {
      {json::object(), "missing required key"},
      {{{"URL", "https://www.example.org/"}}, "missing required key"},
      {json::array({"https://www.example.org/"}), "missing required key"},
      {{{"url", 5}}, "expected a string"},
      {{{"url", nullptr}}, "expected a string"},
      {{{"url", {"https://www.example.org/"}}}, "expected a string"},
      {{{"url", {{"href", "https://www.example.org/"}}}}, "expected a string"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.args.dump());
    OpenedUrls recorder;
    auto result = corvadel::answer_command({"open_external", test.args, {}}, recorder.opener());
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().message, rejection + test.problem);
    EXPECT_EQ(recorder.opened, std::vector<std::string>{});
  }
}

TEST(OpenExternalCommand, LeavesOtherCommandsToTheShell) {
  for (const char* name : {"open_externals", "Open_External", "", "open_external\n"}) {
    SCOPED_TRACE(name);
    OpenedUrls recorder;
    EXPECT_FALSE(corvadel::answer_command({name, {{"url", "https://www.example.org/"}}, {}}, recorder.opener()));
    EXPECT_EQ(recorder.opened, std::vector<std::string>{});
  }
}

TEST(OpenExternalEvent, OpensOnlyTheStringUrlOfAnObject) {
  const struct {
    std::string payload;
    std::vector<std::string> opened;
  } cases[] = {
      {R"({"url":"https://www.example.org/"})", {"https://www.example.org/"}},
      {R"({"from":"game","url":"https://www.example.org/a\u0020b","n":[1,{"url":"x"}]})",
       {"https://www.example.org/a b"}},
      {R"( { "url" : "ftp://x/" } )", {"ftp://x/"}},  // the opener refuses it
      {"null", {}},
      {"", {}},
      {R"("https://www.example.org/")", {}},
      {R"(["https://www.example.org/"])", {}},
      {"42", {}},
      {"{}", {}},
      {R"({"url":null})", {}},
      {R"({"url":7})", {}},
      {R"({"url":["https://www.example.org/"]})", {}},
      {R"({"URL":"https://www.example.org/"})", {}},
      {R"({"nested":{"url":"https://www.example.org/"}})", {}},
      // Not JSON: nothing.
      {R"({"url":"https://www.example.org/")", {}},
      {R"({"url":"https://www.example.org/"} trailing)", {}},
      {R"({url:"https://www.example.org/"})", {}},
      {R"({"url":"https://www.example.org/\ud800"})", {}},
      {"{\"url\":\"https://www.example.org/\xff\"}", {}},
      {std::string(R"({"url":"https://www.example.org/"})") + '\0', {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.payload);
    OpenedUrls recorder;
    corvadel::take_open_external_event(test.payload, recorder.opener());
    EXPECT_EQ(recorder.opened, test.opened);
  }
}

TEST(OpenExternalEvent, SurvivesHugeAndDeepPayloads) {
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  const std::string deep_object = R"({"url":"https://www.example.org/","x":)" + deep + "}";
  const std::string huge = R"({"pad":")" + std::string(10 << 20, 'a') + R"(","url":"https://www.example.org/"})";
  const struct {
    const std::string& payload;
    std::vector<std::string> opened;
  } cases[] = {
      {deep, {}},
      {deep_object, {"https://www.example.org/"}},
      {huge, {"https://www.example.org/"}},
  };
  for (const auto& test : cases) {
    OpenedUrls recorder;
    corvadel::take_open_external_event(test.payload, recorder.opener());
    EXPECT_EQ(recorder.opened, test.opened);
  }
}

}  // namespace
