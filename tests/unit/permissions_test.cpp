// Which pages get the bridge: the URL patterns, and the checks of operations
// and commands against a grant shaped like the program's.
#include "shell/bridge/permissions.h"

#include "shell/bridge/dispatch.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct PageCase {
  const char* url;
  bool matches;
};

TEST(Permissions, SubdomainPatternMatchesOnlyHttpsSubdomainsOnTheDefaultPort) {
  const PageCase cases[] = {
      {"https://play.corvadel.com/", true},
      {"https://a.b.corvadel.com/deep/path?query=1#fragment", true},
      {"https://play.corvadel.com:443/", true},      // the default port, dropped by parsing
      {"HTTPS://PLAY.CorVadel.COM/Game", true},      // scheme and host are lower-cased first
      {"https://\xC3\xA4pfel.corvadel.com/", true},  // IDNA: xn--pfel-koa
      {"https://xn--pfel-koa.corvadel.com/", true},
      {"https://play\uFF0Ecorvadel\uFF0Ecom/", true},   // full-width dots map to "."
      {"https://evil.net@play.corvadel.com/", true},    // user info does not change the host
      {"https://play.corvadel.com\\@evil.net/", true},  // a backslash ends the host of an https URL
      {"https://corvadel.com/", false},                 // the apex
      {"https://evilcorvadel.com/", false},
      {"https://corvadel.com.evil.net/", false},
      {"https://play.corvadel.com.evil.net/", false},
      {"https://play.corvadel.com%2Eevil.net/", false},  // percent-decoded before the test
      {"https://corvadel.com@evil.net/", false},
      {"https://play.corvadel.com:pass@evil.net/", false},
      {"https://play.corvadel.com./", false},  // a trailing dot names another host
      {"https://.corvadel.com/", false},
      {"https://a..corvadel.com/", false},
      {"https://play.corvadel.co/", false},
      {"http://play.corvadel.com/", false},
      {"wss://play.corvadel.com/", false},
      {"https://play.corvadel.com:8443/", false},
      {"https://127.0.0.1/", false},
      {"app://localhost/index.html", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& [url, matches] : cases) {
    EXPECT_EQ(shell::matches_subdomain_pattern(url, "corvadel.com"), matches) << url;
  }
}

TEST(Permissions, LocalPagesAreThoseOfTheLocalAssetScheme) {
  const PageCase cases[] = {
      {"app://localhost/index.html", true},
      {"app://localhost/", true},
      {"APP://localhost/index.html", true},
      {"app://localhost:8080/index.html", false},
      {"app://evil/index.html", false},
      {"https://localhost/index.html", false},
      {"https://play.corvadel.com/app://localhost/", false},
      {"", false},
  };
  for (const auto& [url, local] : cases) EXPECT_EQ(shell::is_local_page(url), local) << url;
}

shell::PagePermissions program_like_permissions() {
  return {.grants = {{.window_label = "main",
                      .local_pages = true,
                      .remote_domains = {"corvadel.com", "corvadel-cdn.net"},
                      .operations = {"app.version", "event.emit", "window.inner_size"}}}};
}

struct CheckCase {
  const char* window;
  const char* url;
  const char* name;
  const char* refusal;  // null when allowed
};

TEST(Permissions, OperationNeedsAGrantForTheWindowThePageAndTheOperation) {
  const CheckCase cases[] = {
      {"main", "app://localhost/index.html", "app.version", nullptr},
      {"main", "https://play.corvadel.com/", "window.inner_size", nullptr},
      {"main", "https://cdn.corvadel-cdn.net/game/", "event.emit", nullptr},
      {"main", "https://play.corvadel.com/", "window.close", "operation window.close not allowed"},
      {"main", "https://corvadel-cdn.net/", "event.emit", "operation event.emit not allowed"},
      {"main", "https://www.example.org/localhost/", "event.emit", "operation event.emit not allowed"},
      {"main", "http://play.corvadel.com/", "event.emit", "operation event.emit not allowed"},
      {"second", "https://play.corvadel.com/", "app.version", "operation app.version not allowed"},
      {"second", "app://localhost/index.html", "app.version", "operation app.version not allowed"},
      {"main", "", "app.version", "operation app.version not allowed"},
  };
  const auto permissions = program_like_permissions();
  for (const auto& [window, url, name, refusal] : cases) {
    const shell::Caller caller{window, window, url};
    const auto error = shell::check_operation(permissions, caller, name);
    EXPECT_EQ(error ? error->message : "", refusal ? refusal : "") << window << " " << url << " " << name;
  }
}

TEST(Permissions, CommandIsForLocalPagesUnlessAGrantNamesIt) {
  auto permissions = program_like_permissions();
  permissions.grants.push_back(
      {.window_label = "main", .remote_domains = {"scores.example"}, .operations = {"save_score"}});
  const CheckCase cases[] = {
      {"main", "app://localhost/index.html", "open_external", nullptr},
      {"second", "app://localhost/index.html", "open_external", nullptr},
      {"main", "https://play.corvadel.com/", "open_external", "command open_external not allowed"},
      {"main", "https://corvadel-cdn.net/", "open_external", "command open_external not allowed"},
      {"main", "https://www.example.org/", "open_external", "command open_external not allowed"},
      {"main", "https://www.scores.example/", "save_score", nullptr},
      {"main", "https://www.scores.example/", "open_external", "command open_external not allowed"},
      {"main", "https://play.corvadel.com/", "save_score", "command save_score not allowed"},
  };
  for (const auto& [window, url, name, refusal] : cases) {
    const shell::Caller caller{window, window, url};
    const auto error = shell::check_command(permissions, caller, name);
    EXPECT_EQ(error ? error->message : "", refusal ? refusal : "") << window << " " << url << " " << name;
  }
}

TEST(Permissions, BridgeIsOpenToLocalPagesAndToPagesAGrantCovers) {
  const PageCase cases[] = {
      {"app://localhost/index.html", true},
      {"https://play.corvadel.com/", true},
      {"https://corvadel-cdn.net/", false},
      {"https://www.example.org/", false},
      {"", false},
  };
  const auto permissions = program_like_permissions();
  for (const auto& [url, open] : cases)
    EXPECT_EQ(shell::may_use_bridge(permissions, {"main", "main", url}), open) << url;
  EXPECT_FALSE(shell::may_use_bridge(permissions, {"second", "second", "https://play.corvadel.com/"}));
}

// A page the bridge is not open to gets the refusal it would get anyway, but its
// call is never decoded: what would fail decoding for a granted page is not seen.
TEST(Permissions, PageWithoutGrantIsRefusedBeforeItsCallIsDecoded) {
  const auto permissions = program_like_permissions();
  shell::OperationTable operations;
  operations.add("app.version", [](const nlohmann::json&, const shell::Caller&) -> shell::CommandResult {
    return nlohmann::json("1.0");
  });
  const shell::Dispatcher dispatcher(operations, permissions, nullptr);
  const shell::Caller granted{"main", "main", "https://play.corvadel.com/"};
  const shell::Caller elsewhere{"main", "main", "https://www.example.org/"};
  const std::string deep_args = std::string(1000, '[') + std::string(1000, ']');
  const struct {
    std::string json;
    std::string granted;    // the answer's value or error for a granted page
    std::string elsewhere;  // the error for a page elsewhere
  } cases[] = {
      {R"({"name":"app.version","args":{}})", "1.0", "operation app.version not allowed"},
      {R"({"name":"app.version","args":{"p":)" + deep_args + "}}", "the call is nested too deeply",
       "operation app.version not allowed"},
      {R"({"name":"app.version","args":{"p":")" + std::string(shell::kMaxCallBytes, 'a') + "\"}}",
       "the call is larger than the bridge accepts", "operation app.version not allowed"},
      {R"({"name":"open_external","args":{"url":5)", "the call is not a JSON object",
       "command open_external not allowed"},
      {R"({"args":{},"name":"app.version"})", "1.0", "the bridge is not open to this page"},
      {"[", "the call is not a JSON object", "the bridge is not open to this page"},
  };
  const auto answer_to = [&](const std::string& json, const shell::Caller& caller) {
    std::optional<shell::CommandResult> answer;
    dispatcher.answer(json, caller, [&](shell::CommandResult result) { answer = std::move(result); });
    return std::move(answer).value();
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.json.substr(0, 80));
    const auto answer = answer_to(test.json, granted);
    EXPECT_EQ(answer ? answer->get<std::string>() : answer.error().message, test.granted);
    const auto refusal = answer_to(test.json, elsewhere);
    ASSERT_FALSE(refusal);
    EXPECT_EQ(refusal.error().message, test.elsewhere);
  }
}

// Whatever an operation answers, the bridge carries back no more than its limit:
// escapes count, since the reply is what travels.
TEST(Permissions, RepliesLargerThanTheBridgeCarriesAreRefused) {
  const auto permissions = program_like_permissions();
  shell::OperationTable operations;
  operations.add("app.version", [](const nlohmann::json& args, const shell::Caller&) -> shell::CommandResult {
    return nlohmann::json(std::string(args["length"].get<std::size_t>(), '\x01'));  // 6 bytes each, escaped
  });
  const shell::Dispatcher dispatcher(operations, permissions, nullptr);
  const shell::Caller granted{"main", "main", "https://play.corvadel.com/"};
  const auto reply = [&](std::size_t length) {
    const std::string call = R"({"name":"app.version","args":{"length":)" + std::to_string(length) + "}}";
    std::optional<shell::Answer> answer;
    dispatcher.reply(call, granted, [&](shell::Answer given) { answer = std::move(given); });
    return std::move(answer).value();
  };
  const std::size_t within = shell::kMaxAnswerBytes / 6 - 1;
  EXPECT_TRUE(reply(within).resolved);
  EXPECT_EQ(reply(within).json.size(), 2 + 6 * within);
  const auto over = reply(shell::kMaxAnswerBytes / 6 + 1);
  EXPECT_FALSE(over.resolved);
  EXPECT_EQ(over.json, R"("the answer is larger than the bridge's 4 MiB answer limit")");
}

}  // namespace
