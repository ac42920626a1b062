#include "src/token_bucket.h"

#include <algorithm>

namespace corvadel {

TokenBucket::TokenBucket(int capacity, Clock::duration period, Now now)
    : capacity_(capacity), period_(period), now_(std::move(now)), tokens_(capacity), refilled_(now_()) {}

bool TokenBucket::try_take() {
  const std::lock_guard lock(mutex_);
  const auto now = now_();
  if (now < refilled_) {
    // The clock went back: count again from here rather than wait for the old time.
    refilled_ = now;
  }
  const auto periods = (now - refilled_) / period_;
  if (periods >= capacity_ - tokens_) {
    // Full again; time spent full earns nothing.
    tokens_ = capacity_;
    refilled_ = now;
  } else {
    tokens_ += static_cast<int>(periods);
    refilled_ += periods * period_;
  }
  if (tokens_ == 0) return false;
  --tokens_;
  return true;
}

}  // namespace corvadel
