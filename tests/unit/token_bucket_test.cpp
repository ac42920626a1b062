// The opener's rate limit on a clock the test moves by hand.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "src/token_bucket.h"

namespace {

using namespace std::chrono_literals;
using corvadel::TokenBucket;

// A step of a case: move the clock by `advance` (back when negative), then try
// `tries` times; `taken` of them must succeed.
struct Step {
  TokenBucket::Clock::duration advance;
  int tries;
  int taken;
};

struct BucketCase {
  std::string name;
  std::vector<Step> steps;
};

const BucketCase kBucketCases[] = {
    {"a burst takes the capacity and no more", {{0s, 8, 5}}},
    {"one token a period after the burst", {{0s, 5, 5}, {999ms, 1, 0}, {1ms, 2, 1}, {2500ms, 3, 2}, {500ms, 1, 1}}},
    {"a quiet moment fills the bucket again, never beyond", {{0s, 5, 5}, {1h, 8, 5}, {0s, 1, 0}}},
    {"time spent full earns nothing", {{10s, 5, 5}, {1s, 2, 1}}},
    {"partly used, partly refilled", {{0s, 3, 3}, {2s, 5, 4}}},
    {"the clock going back neither refills nor stops the refill",
     {{0s, 5, 5}, {-1h, 1, 0}, {999ms, 1, 0}, {1ms, 1, 1}}},
    {"the clock jumping far ahead fills once", {{0s, 5, 5}, {24h * 365 * 100, 6, 5}}},
};

TEST(TokenBucket, TakesAndRefillsAsTheClockMoves) {
  for (const auto& test : kBucketCases) {
    SCOPED_TRACE(test.name);
    auto now = TokenBucket::Clock::time_point{} + 1000h;
    TokenBucket bucket(5, 1s, [&now] { return now; });
    for (std::size_t i = 0; i < test.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      now += test.steps[i].advance;
      int taken = 0;
      for (int t = 0; t < test.steps[i].tries; ++t) taken += bucket.try_take() ? 1 : 0;
      EXPECT_EQ(taken, test.steps[i].taken);
    }
  }
}

// Threads racing for the tokens take exactly as many as there are.
TEST(TokenBucket, ConcurrentCallersShareTheTokens) {
  auto now = TokenBucket::Clock::time_point{} + 1000h;
  TokenBucket bucket(5, 1s, [&now] { return now; });
  const auto race = [&bucket] {
    std::atomic<int> taken{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 8; ++c) {
      callers.emplace_back([&] {
        for (int i = 0; i < 1000; ++i) taken += bucket.try_take() ? 1 : 0;
      });
    }
    for (auto& caller : callers) caller.join();
    return taken.load();
  };
  EXPECT_EQ(race(), 5);
  now += 3s;  // the threads only read the clock; it moves while none runs
  EXPECT_EQ(race(), 3);
}

}  // namespace
