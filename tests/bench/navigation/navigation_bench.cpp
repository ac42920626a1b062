// The navigation policy's cost per navigation, URL parsing included, over the
// kinds of targets a game window meets: its own pages, the start page, action
// and custom scheme URLs, payment and outside pages, and the engine's own.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corvadel/build_settings.h"
#include "src/link_routing.h"

namespace {

std::vector<std::string> targets() {
  const std::string game(corvadel::build::kGameUrl);
  const std::string site(corvadel::build::kSiteDomain);
  const std::string payment(corvadel::build::kPaymentDomain);
  const std::string hosting(corvadel::build::kHostingDomain);
  return {
      "app://localhost/index.html",
      game,
      game + "daily/2026-12-16?ref=desktop#board",
      game + "game/klondike?seed=8842113&draw=3&timed=1",
      "https://cdn." + hosting + "/assets/cards/hearts-queen@2x.png?v=17",
      "https://" + site + "/account/login?next=%2Fplay%3Fmode%3Dclassic",
      game + "__shell_action__/open_external?url=https%3A%2F%2Fcheckout." + payment +
          "%2Fc%2Fpay%2Fcs_live_a1B2c3D4e5F6%23fidkdWxOYHwnPyd1blpxYHZxWjA0",
      game + "__shell_action__/open_external?url=https%3A%2F%2Fen.wikipedia.org%2Fwiki%2FMahjong_solitaire",
      "corvadel-open-external:https%3A%2F%2Fwww.example.org%2Fhelp%3Ftopic%3Drules",
      "https://checkout." + payment + "/c/pay/cs_live_a1B2c3D4e5F6g7H8i9J0#fidkdWxOYHwnPyd1blpxYHZxWjA0",
      "https://www.example.org/",
      "https://en.wikipedia.org/wiki/Mahjong_solitaire#Rules",
      "https://accounts.example.com/o/oauth2/v2/auth?client_id=1234&redirect_uri=https%3A%2F%2F" + site +
          "%2Fauth%2Fcallback&response_type=code&scope=openid%20email",
      "about:blank",
      "data:text/html,<p>hello</p>",
      "blob:" + game + "0b1c7e52-3f9a-4d1c-9a2e-5b6c7d8e9f00",
  };
}

void BM_NavigationPolicy(benchmark::State& state) {
  const std::vector<std::string> urls = targets();
  std::size_t opened = 0;
  // Counts instead of starting a browser: what is measured is the decision.
  const corvadel::UrlOpener count = [&](std::string_view) { ++opened; };
  for (auto _ : state) {
    for (const auto& text : urls) {
      auto target = url::parse(text);
      if (!target) {
        state.SkipWithError("a target did not parse");
        return;
      }
      benchmark::DoNotOptimize(corvadel::decide_navigation(*target, count));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * urls.size()));
  state.counters["urls"] = static_cast<double>(urls.size());
  benchmark::DoNotOptimize(opened);
}
BENCHMARK(BM_NavigationPolicy);

}  // namespace

BENCHMARK_MAIN();
