/*
 * Checks that work handed to a worker thread gets the stack size asked for, and that the result
 * carries either a value or an error telling failed work from a thread that never started.
 */
#include "shell/bridge/worker_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>
#include <stdexcept>

namespace {

constexpr std::size_t kEightMiB = 8 * 1024 * 1024;

TEST(WorkerThread, RunsWithTheRequestedStackAndReturnsTheValue) {
  auto result = shell::run_on_worker_thread(kEightMiB, [] {
    pthread_attr_t attributes;
    // Reads the attributes of the running thread, so the size is the real one and not merely the
    // one requested.
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t stack = 0;
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    return stack;
  });
  ASSERT_FALSE(result.error);
  EXPECT_GE(*result.value, kEightMiB);
}

TEST(WorkerThread, ExceptionInTheWorkIsAWorkFailure) {
  auto result = shell::run_on_worker_thread(kEightMiB, []() -> int { throw std::runtime_error("no settings"); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->kind, shell::WorkerFailure::WorkFailed);
  EXPECT_EQ(result.error->message, "no settings");
  EXPECT_FALSE(result.value);
}

// Half the range of size_t is more than any address space can supply, so the work must never run.
TEST(WorkerThread, ImpossibleStackIsAThreadCreationFailure) {
  bool ran = false;
  auto result = shell::run_on_worker_thread(std::numeric_limits<std::size_t>::max() / 2, [&] { return ran = true; });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->kind, shell::WorkerFailure::ThreadNotCreated);
  EXPECT_FALSE(ran);
}

}  // namespace
