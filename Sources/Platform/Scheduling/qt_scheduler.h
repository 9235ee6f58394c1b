#pragma once

#include <memory>
#include <mutex>
#include <unordered_set>

#include "Platform/Scheduling/scheduler.h"

class QObject;

namespace tolv::platform {

// The main queue on the Qt event loop: tasks run on the thread that created
// the scheduler (the main thread), each on its own turn of the loop.
class QtScheduler final : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;

  // The process's main queue, bound to the application's main thread
  // whichever thread asks first (the asking thread when no QCoreApplication
  // exists yet).
  static QtScheduler& main();

  TaskId post(Task task) override;
  TaskId postAfter(std::chrono::milliseconds delay, Task task) override;
  void cancel(TaskId id) override;

 private:
  TaskId enqueue(std::chrono::milliseconds delay, Task task);
  bool claim(TaskId id);

  std::mutex mutex_;
  TaskId next_ = 1;
  std::unordered_set<TaskId> pending_;
  // Tasks are queued on this object; destroying it (first, being declared
  // last) drops the ones not run.
  std::unique_ptr<QObject> context_;
};

}  // namespace tolv::platform
