/*
 * Runs a function on a new POSIX thread and blocks until it ends, handing back any failure to
 * start or thrown exception as a value.
 */
#include "shell/bridge/worker_thread.h"

#include <pthread.h>

#include <cstring>

namespace shell::detail {
namespace {

struct Job {
  const std::function<void()>* work;
  std::optional<WorkerError> error;
};

void* run_job(void* argument) {
  auto* job = static_cast<Job*>(argument);
  // An exception leaving a thread's start function would end the whole program.
  try {
    (*job->work)();
  } catch (const std::exception& exception) {
    job->error = WorkerError{WorkerFailure::WorkFailed, exception.what()};
  } catch (...) {
    job->error = WorkerError{WorkerFailure::WorkFailed, "unknown exception"};
  }
  return nullptr;
}

}  // namespace

std::optional<WorkerError> run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failed = pthread_attr_setstacksize(&attributes, stack_bytes);
  Job job{&work, std::nullopt};
  pthread_t thread;
  // The job can live on this stack because the join below outlasts the thread's use of it.
  if (!failed) failed = pthread_create(&thread, &attributes, run_job, &job);
  pthread_attr_destroy(&attributes);
  if (failed) return WorkerError{WorkerFailure::ThreadNotCreated, std::strerror(failed)};
  pthread_join(thread, nullptr);
  return job.error;
}

}  // namespace shell::detail
