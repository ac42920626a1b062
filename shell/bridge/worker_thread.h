#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace shell {

// Why run_on_worker_thread produced no value.
enum class WorkerFailure { ThreadNotCreated, WorkFailed };

struct WorkerError {
  WorkerFailure kind;
  std::string message;
};

namespace detail {
// Runs `work` on a new thread with the given stack size and waits for it.
std::optional<WorkerError> run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);
}  // namespace detail

template <typename T>
struct WorkerResult {
  std::optional<T> value;  // set exactly when error is not
  std::optional<WorkerError> error;
};

// Computes `make()` on a short-lived thread with a stack of `stack_bytes` and
// waits for it. An exception thrown by `make` becomes a WorkFailed error.
template <typename Make>
auto run_on_worker_thread(std::size_t stack_bytes, Make make) {
  WorkerResult<std::invoke_result_t<Make>> result;
  result.error = detail::run_with_stack(stack_bytes, [&] { result.value.emplace(make()); });
  return result;
}

}  // namespace shell
