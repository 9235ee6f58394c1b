/*
 * Checks that QtScheduler runs tasks from the Qt event loop, in posting order, after their delay
 * and on the scheduler's thread. Nothing runs inside post, so each test pumps events itself before
 * it looks at the result.
 */
#include "Platform/Scheduling/qt_scheduler.h"

#include <string>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

// Returns when done holds or when the time-out passes, without telling which, so callers have to
// check the result themselves.
void spinUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(QtScheduler, RunsPostedTasksOnLaterTurnsInOrder) {
  QtScheduler scheduler;
  std::string ran;
  scheduler.post([&] { ran += "a"; });
  scheduler.post([&] { ran += "b"; });
  EXPECT_EQ(ran, "");
  spinUntil([&] { return ran.size() == 2; });
  EXPECT_EQ(ran, "ab");
}

TEST(QtScheduler, RunsDelayedTasksAfterTheirDelayAndSkipsCancelledOnes) {
  QtScheduler scheduler;
  std::string ran;
  QElapsedTimer timer;
  timer.start();
  qint64 delayedAt = -1;
  scheduler.postAfter(std::chrono::milliseconds(30), [&] {
    ran += "late";
    delayedAt = timer.elapsed();
  });
  const auto cancelled = scheduler.postAfter(std::chrono::milliseconds(5), [&] { ran += "cancelled"; });
  scheduler.cancel(cancelled);
  spinUntil([&] { return !ran.empty(); });
  EXPECT_EQ(ran, "late");
  // Leaves 5 ms of slack below the 30 asked for, as coarse Qt timers may fire a little early.
  EXPECT_GE(delayedAt, 25);
}

TEST(QtScheduler, TasksPostedFromAnotherThreadRunOnTheSchedulersThread) {
  QtScheduler scheduler;
  QThread* ranOn = nullptr;
  std::thread worker([&] {
    scheduler.post([&] { ranOn = QThread::currentThread(); });
    scheduler.postAfter(std::chrono::milliseconds(1), [] {});
  });
  worker.join();
  spinUntil([&] { return ranOn != nullptr; });
  EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(QtScheduler, DestroyingTheSchedulerDropsTasksNotRun) {
  bool ran = false;
  {
    QtScheduler scheduler;
    scheduler.post([&] { ran = true; });
  }
  // A task that outlived the scheduler in the event queue would run here and set ran.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tolv::platform
