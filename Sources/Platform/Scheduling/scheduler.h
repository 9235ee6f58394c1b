#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tolv::platform {

// Runs work on one thread, the main queue: now (on a later turn of its loop)
// or after a delay. Long timers go through this seam so that tests can run
// them on a manual clock. post and postAfter may be called from any thread.
class Scheduler {
 public:
  using TaskId = std::uint64_t;
  using Task = std::function<void()>;

  virtual ~Scheduler() = default;

  virtual TaskId post(Task task) = 0;
  virtual TaskId postAfter(std::chrono::milliseconds delay, Task task) = 0;
  // A cancelled task never runs; cancelling a task that ran or an unknown id
  // does nothing.
  virtual void cancel(TaskId id) = 0;
};

}  // namespace tolv::platform
