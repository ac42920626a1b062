#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvadel/build_settings.h"
#include "src/link_routing.h"

namespace {

using shell::NavigationDecision;
using enum shell::NavigationDecision;

// Writes the build's endpoints into a case: {game} is GAME_URL (ending in '/'),
// {site}, {hosting} and {payment} the domains.
std::string with_settings(std::string text) {
  const std::pair<std::string_view, std::string_view> names[] = {{"{game}", corvadel::build::kGameUrl},
                                                                 {"{site}", corvadel::build::kSiteDomain},
                                                                 {"{hosting}", corvadel::build::kHostingDomain},
                                                                 {"{payment}", corvadel::build::kPaymentDomain}};
  for (const auto& [name, value] : names) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

struct Case {
  std::string target;
  NavigationDecision decision;
  std::vector<std::string> opened;
};

const std::string kAction = "{game}__shell_action__/open_external";

const Case kCases[] = {
    // The start page, the game and the game's other hosts stay.
    {"app://localhost/index.html", Allow, {}},
    {"app://other/index.html", Allow, {}},
    {"{game}", Allow, {}},
    {"{game}level/3?seed=7#board", Allow, {}},
    {"https://{site}/news", Allow, {}},
    {"https://cdn.{hosting}/tiles.png", Allow, {}},
    {"http://localhost:8080/", Allow, {}},
    // Domains are found anywhere in the text, not only in the host.
    {"https://www.example.org/?from=localhost", Allow, {}},
    {"https://www.example.org/{site}", Allow, {}},

    // The action URL: the first "url" value, decoded as encodeURIComponent wrote it.
    {kAction + "?url=https%3A%2F%2Fwww.example.org%2Fa%20b%3Fx%3D1%26y%3D%C3%A9%23frag",
     Block,
     {"https://www.example.org/a b?x=1&y=\u00e9#frag"}},
    {kAction + "?url=https%3A%2F%2Fa.example%2F&url=https%3A%2F%2Fb.example%2F", Block, {"https://a.example/"}},
    {kAction + "?from=game&url=https%3A%2F%2Fa.example%2F%3Fq%3Da+b", Block, {"https://a.example/?q=a b"}},
    {kAction + "?url=%FFx", Block, {"\xEF\xBF\xBDx"}},
    {kAction + "?url=", Block, {""}},
    {kAction + "?URL=https%3A%2F%2Fa.example%2F&urls=1", Block, {}},
    {kAction + "?", Block, {}},
    {kAction, Block, {}},
    // ... whatever its scheme and host, and before every other rule.
    {"https://checkout.{payment}/x/__shell_action__/open_external?url=https%3A%2F%2Fa.example%2F",
     Block,
     {"https://a.example/"}},
    {"app://localhost/__shell_action__/open_external?url=https%3A%2F%2Fa.example%2F", Block, {"https://a.example/"}},
    {"{game}__SHELL_ACTION__/open_external?url=https%3A%2F%2Fa.example%2F", Allow, {}},

    // The custom scheme: percent-decoded, '+' kept.
    {"corvadel-open-external:https%3A%2F%2Fwww.example.org%2Fp%3Fa%3D1%2B2+3%23f",
     Block,
     {"https://www.example.org/p?a=1+2+3#f"}},
    {"corvadel-open-external:https://www.example.org/p?q=1#f", Block, {"https://www.example.org/p?q=1#f"}},
    {"CORVADEL-OPEN-EXTERNAL:https%3A%2F%2Fwww.example.org%2F", Block, {"https://www.example.org/"}},
    {"corvadel-open-external:%FF", Block, {"\xEF\xBF\xBD"}},
    {"corvadel-open-external:", Block, {""}},

    // The payment provider goes outside, even from a game page that mentions it.
    {"https://checkout.{payment}/c/pay/cs_1#frag", Block, {"https://checkout.{payment}/c/pay/cs_1#frag"}},
    {"{game}?return=https://checkout.{payment}/", Block, {"{game}?return=https://checkout.{payment}/"}},

    // Outside web pages go outside as the parser wrote them.
    {"https://www.example.org/", Block, {"https://www.example.org/"}},
    {"HTTP://WWW.EXAMPLE.ORG:8080/Path?Q", Block, {"http://www.example.org:8080/Path?Q"}},
    {"https://www.example.org/a b", Block, {"https://www.example.org/a%20b"}},

    // Everything else stays.
    {"about:blank", Allow, {}},
    {"data:text/html,<p>hi</p>", Allow, {}},
    {"blob:https://www.example.org/0b1c", Allow, {}},
    {"javascript:void(0)", Allow, {}},
    {"wss://www.example.org/socket", Allow, {}},
};

TEST(NavigationPolicy, DecidesEachTargetAndOpensWhatLeavesTheWindow) {
  for (const auto& test : kCases) {
    const std::string target = with_settings(test.target);
    SCOPED_TRACE(target);
    const auto parsed = url::parse(target);
    ASSERT_TRUE(parsed);
    std::vector<std::string> opened;
    const auto decision = corvadel::decide_navigation(*parsed, [&](std::string_view url) { opened.emplace_back(url); });
    EXPECT_EQ(decision, test.decision);
    std::vector<std::string> expected;
    for (const auto& url : test.opened) expected.push_back(with_settings(url));
    EXPECT_EQ(opened, expected);
  }
}

}  // namespace
