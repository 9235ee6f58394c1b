#pragma once

#include <exception>
#include <optional>
#include <thread>
#include <string_view>
#include <utility>

#include "base/fatal.h"

namespace ime {

// One worker thread started for a single call and joined within it. Whatever
// escapes the work is kept and raised again in the thread that joins.
template <class R>
class ScopedWorker {
 public:
  template <class Fn>
  explicit ScopedWorker(Fn&& work)
      : thread_([this, work = std::forward<Fn>(work)]() mutable {
          try {
            result_.emplace(MadeBy<decltype(work)>{work});
          } catch (...) {
            failure_ = std::current_exception();
          }
        }) {}
  ScopedWorker(const ScopedWorker&) = delete;
  ScopedWorker& operator=(const ScopedWorker&) = delete;
  // The scope never ends before its worker does.
  ~ScopedWorker() {
    if (thread_.joinable()) thread_.join();
  }

  // Waits for the worker; rethrows a failure that escaped it.
  R join() {
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    return std::move(*result_);
  }

  // For fixed fan-outs: a worker that failed stops the process with the
  // text that names its task.
  R join_or_fatal(std::string_view task_failure_text) {
    thread_.join();
    if (failure_) fatal(task_failure_text);
    return std::move(*result_);
  }

  // Waits for the worker and reports whether it failed fatally, dropping its result.
  bool join_failed() {
    thread_.join();
    return failure_ != nullptr;
  }

 private:
  // Converts to the work's result, so that the slot is made by the call
  // itself rather than moved from a temporary.
  template <class Fn>
  struct MadeBy {
    Fn& work;
    operator R() const { return work(); }
  };

  std::optional<R> result_;
  std::exception_ptr failure_;
  std::thread thread_;  // last: starts only after the slots above exist
};

}  // namespace ime
