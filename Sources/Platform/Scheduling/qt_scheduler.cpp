#include "Platform/Scheduling/qt_scheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace tolv::platform {

QtScheduler::QtScheduler() : context_(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

QtScheduler& QtScheduler::main() {
  static QtScheduler scheduler;
  static const bool bound = [] {
    if (const auto* application = QCoreApplication::instance())
      scheduler.context_->moveToThread(application->thread());
    return true;
  }();
  (void)bound;
  return scheduler;
}

Scheduler::TaskId QtScheduler::post(Task task) { return enqueue(std::chrono::milliseconds(0), std::move(task)); }

Scheduler::TaskId QtScheduler::postAfter(std::chrono::milliseconds delay, Task task) {
  return enqueue(delay < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : delay, std::move(task));
}

void QtScheduler::cancel(TaskId id) {
  std::lock_guard lock(mutex_);
  pending_.erase(id);
}

bool QtScheduler::claim(TaskId id) {
  std::lock_guard lock(mutex_);
  return pending_.erase(id) == 1;
}

Scheduler::TaskId QtScheduler::enqueue(std::chrono::milliseconds delay, Task task) {
  TaskId id;
  {
    std::lock_guard lock(mutex_);
    id = next_++;
    pending_.insert(id);
  }
  auto run = [this, id, task = std::move(task)]() {
    if (claim(id)) task();
  };
  QObject* context = context_.get();
  if (delay.count() == 0) {
    QMetaObject::invokeMethod(context, std::move(run), Qt::QueuedConnection);
  } else {
    // The timer must start on the scheduler's thread, whichever thread posts.
    QMetaObject::invokeMethod(
        context, [context, delay, run = std::move(run)]() { QTimer::singleShot(delay, context, run); },
        Qt::QueuedConnection);
  }
  return id;
}

}  // namespace tolv::platform
