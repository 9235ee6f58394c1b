#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::platform {

Scheduler::TaskId ManualScheduler::post(Task task) { return postAfter(std::chrono::milliseconds(0), std::move(task)); }

Scheduler::TaskId ManualScheduler::postAfter(std::chrono::milliseconds delay, Task task) {
  std::lock_guard lock(mutex_);
  const TaskId id = next_++;
  const auto due = now_ + (delay < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : delay);
  tasks_.emplace(std::make_pair(due, id), std::move(task));
  return id;
}

void ManualScheduler::cancel(TaskId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(tasks_, [id](const auto& entry) { return entry.first.second == id; });
}

std::chrono::milliseconds ManualScheduler::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::size_t ManualScheduler::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

bool ManualScheduler::runNextDue() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty() || tasks_.begin()->first.first > now_) return false;
    task = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
  }
  task();
  return true;
}

int ManualScheduler::runPending() {
  int ran = 0;
  while (runNextDue()) ++ran;
  return ran;
}

int ManualScheduler::advance(std::chrono::milliseconds duration) {
  std::chrono::milliseconds target;
  {
    std::lock_guard lock(mutex_);
    target = now_ + duration;
  }
  int ran = runPending();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty() || tasks_.begin()->first.first > target) {
        now_ = target;
        break;
      }
      now_ = tasks_.begin()->first.first;
    }
    ran += runPending();
  }
  return ran;
}

}  // namespace tolv::platform
