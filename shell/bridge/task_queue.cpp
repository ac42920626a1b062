/*
 * Callers append work under the mutex and a single thread takes it from the front, until
 * destruction sets the stop flag and joins.
 */
#include "shell/bridge/task_queue.h"

namespace shell {

TaskQueue::~TaskQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool TaskQueue::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= kMaxWaiting) return false;
    waiting_.push_back(std::move(work));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
  return true;
}

void TaskQueue::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    auto work = std::move(waiting_.front());
    waiting_.pop_front();
    // Unlocked while the work runs, so that other threads, or the work itself, can post meanwhile.
    lock.unlock();
    work();
    lock.lock();
  }
}

}  // namespace shell
