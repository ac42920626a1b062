#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace shell {

// Runs posted work in order on one background thread, started on first use,
// so that slow native listeners never hold up the window.
class TaskQueue {
 public:
  // Work beyond this many waiting tasks is dropped: a page flooding the
  // bridge must not grow memory without bound.
  static constexpr std::size_t kMaxWaiting = 4096;

  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;
  // Drops the work not yet started and waits for the running task.
  ~TaskQueue();

  // Returns false when the work was dropped.
  bool post(std::function<void()> work);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace shell
