#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include "Platform/Scheduling/scheduler.h"

namespace tolv::platform {

// A scheduler on a manual clock for tests: nothing runs until the test calls
// runPending or advance, which run the due tasks on the calling thread in
// order of due time, then of posting.
class ManualScheduler final : public Scheduler {
 public:
  TaskId post(Task task) override;
  TaskId postAfter(std::chrono::milliseconds delay, Task task) override;
  void cancel(TaskId id) override;

  // Time since the scheduler was made.
  std::chrono::milliseconds now() const;
  // Runs every task due now, including those that running tasks post for now.
  // Returns how many ran.
  int runPending();
  // Moves the clock forward step by step to each due time within `duration`,
  // running what is due; returns how many tasks ran.
  int advance(std::chrono::milliseconds duration);
  std::size_t pendingCount() const;

 private:
  bool runNextDue();

  mutable std::mutex mutex_;
  std::chrono::milliseconds now_{0};
  TaskId next_ = 1;
  // (due time, id) → task; ids grow, so equal due times run in posting order.
  std::map<std::pair<std::chrono::milliseconds, TaskId>, Task> tasks_;
};

}  // namespace tolv::platform
