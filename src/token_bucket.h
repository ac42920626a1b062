#pragma once
// A rate limit: up to `capacity` actions at once, then one more per `period`.
// Thread-safe; the clock is a parameter so that tests can step it.

#include <chrono>
#include <functional>
#include <mutex>

namespace corvadel {

class TokenBucket {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // Starts full.
  TokenBucket(int capacity, Clock::duration period, Now now = Clock::now);

  // Takes one token if there is one: whether the action may happen now.
  bool try_take();

 private:
  const int capacity_;
  const Clock::duration period_;
  const Now now_;
  std::mutex mutex_;
  int tokens_;
  Clock::time_point refilled_;  // the tokens are counted up to here
};

}  // namespace corvadel
