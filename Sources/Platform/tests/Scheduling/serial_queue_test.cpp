/*
 * Checks that a SerialQueue runs its tasks one at a time, in the order queued, on a thread of its
 * own that starts with the first task or timer, and that timers fire on that thread too. Many
 * tests use sync as a barrier, since it returns only after what was queued before it has run.
 * Others cover exceptions, a sync from the queue itself and destruction with work still queued.
 * The last test turns to QtScheduler's main queue.
 */
#include "Platform/Scheduling/serial_queue.h"

#include <pthread.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "Platform/Scheduling/qt_scheduler.h"

namespace tolv::platform {
namespace {

using std::chrono::milliseconds;

TEST(SerialQueue, RunsTasksFromManyThreadsOneAtATimeOnItsOwnThread) {
  SerialQueue queue("cn.sarvelun.test.serial");
  // Neither locked nor atomic: the tasks alone change order, running and overlapped, and the test
  // reads them only after the sync below.
  std::vector<int> order;
  int running = 0;
  bool overlapped = false;
  std::vector<std::thread> posters;
  for (int poster = 0; poster < 4; ++poster) {
    posters.emplace_back([&, poster] {
      for (int i = 0; i < 100; ++i) {
        // The value packs poster and task number, so 2037 is task 37 of poster 2; / 1000 and %
        // 1000 take it apart again below.
        queue.async([&, value = poster * 1000 + i] {
          if (++running != 1) overlapped = true;
          EXPECT_TRUE(queue.isCurrent());
          order.push_back(value);
          --running;
        });
      }
    });
  }
  for (auto& poster : posters) poster.join();
  queue.sync([] {});
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(order.size(), 400u);
  // Each poster's tasks keep their order.
  std::vector<int> last(4, -1);
  for (const int value : order) {
    // Tasks of different posters may interleave, so numbers are compared within one poster,
    // starting from -1 to let task 0 pass.
    EXPECT_GT(value % 1000, last[value / 1000]);
    last[value / 1000] = value % 1000;
  }
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, NamesItsThreadAfterTheEndOfTheLabel) {
  SerialQueue queue("cn.sarvelun.ime.runtime-issues");
  EXPECT_EQ(queue.label(), "cn.sarvelun.ime.runtime-issues");
  // A Linux thread name holds 15 characters and a terminating zero; of the 30 characters in this
  // label the last 15 remain.
  char name[16] = {};
  queue.sync([&] { pthread_getname_np(pthread_self(), name, sizeof name); });
  EXPECT_STREQ(name, ".runtime-issues");
}

// The threads of this process named `name`.
int threadsNamed(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // A thread may end between the listing and this open; getline then fails and the thread isn't
    // counted.
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  return count;
}

TEST(SerialQueue, StartsItsThreadWithItsFirstTaskOrTimer) {
  for (const bool timer : {false, true}) {
    SCOPED_TRACE(timer ? "timer" : "task");
    // Both names fit into 15 characters, so the thread carries the whole label, and they differ so
    // that one round can't count the other's thread.
    const std::string name = timer ? "unused.timer" : "unused.task";
    SerialQueue queue(name);
    EXPECT_EQ(threadsNamed(name), 0);
    EXPECT_FALSE(queue.isCurrent()) << "no thread is the queue's before it starts";
    if (timer) {
      std::promise<void> fired;
      // The first firing comes at once, so waiting for it shows that the thread runs. The period
      // of an hour keeps off a second firing, which would throw by setting the promise again.
      const auto id = queue.startTimer(std::chrono::hours(1), [&fired] { fired.set_value(); });
      fired.get_future().wait();
      queue.cancelTimer(id);
    } else {
      queue.sync([] {});
    }
    EXPECT_EQ(threadsNamed(name), 1);
  }
  // One that is never used ends without a thread to stop.
  SerialQueue unused("never.used");
}

TEST(SerialQueue, SyncOnItsOwnQueueIsRefusedAndTaskExceptionsReachTheCaller) {
  SerialQueue queue("q");
  bool refused = false;
  queue.sync([&] {
    try {
      // This would wait for a task queued behind the one now running, and so forever; sync has to
      // throw instead.
      queue.sync([] {});
    } catch (const std::logic_error&) {
      refused = true;
    }
  });
  EXPECT_TRUE(refused);
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("task failed"); }), std::runtime_error);
}

TEST(SerialQueue, DestructionRunsTheTasksAlreadyQueued) {
  std::atomic<int> ran = 0;
  {
    SerialQueue queue("q");
    // Keeps the queue busy, so the ten increments are likely still waiting when the destructor
    // starts.
    queue.async([] { std::this_thread::sleep_for(milliseconds(20)); });
    for (int i = 0; i < 10; ++i) queue.async([&] { ++ran; });
  }
  EXPECT_EQ(ran, 10);
}

TEST(SerialQueue, TheLastOwnerMayLetGoFromInsideATask) {
  auto queue = std::make_shared<SerialQueue>("q");
  std::promise<void> release;
  std::promise<void> laterRan;
  SerialQueue& raw = *queue;
  // The task holds a reference and waits until the test has dropped its own, so owner.reset()
  // destroys the queue on the queue's own thread. A thread can't join itself, so the destructor
  // has to end without that.
  raw.async([owner = queue, released = release.get_future().share()]() mutable {
    released.wait();
    owner.reset();
  });
  // Queued behind the task that destroys the queue, and still has to run.
  raw.async([&] { laterRan.set_value(); });
  queue.reset();
  release.set_value();
  EXPECT_EQ(laterRan.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(SerialQueue, TimerFiresAtOnceThenEveryPeriodUntilCancelled) {
  // Only lower bounds on times: a loaded machine may run any firing late.
  SerialQueue queue("q");
  std::promise<void> firedOnce;
  const auto slow = queue.startTimer(std::chrono::hours(1), [&] { firedOnce.set_value(); });
  EXPECT_EQ(firedOnce.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  queue.sync([&] { queue.cancelTimer(slow); });

  // The queue's thread appends to firings while the test polls its size, so both sides take the
  // lock.
  std::mutex lock;
  std::vector<std::chrono::steady_clock::time_point> firings;
  const auto start = std::chrono::steady_clock::now();
  const auto id = queue.startTimer(milliseconds(30), [&] {
    EXPECT_TRUE(queue.isCurrent());
    std::lock_guard guard(lock);
    firings.push_back(std::chrono::steady_clock::now());
  });
  const auto fired = [&] {
    std::lock_guard guard(lock);
    return firings.size();
  };
  for (int waited = 0; fired() < 3 && waited < 5000; waited += 5)
    std::this_thread::sleep_for(milliseconds(5));
  // Cancelling on the queue's thread means no firing is under way at that moment, so the count
  // read next is final.
  queue.sync([&] { queue.cancelTimer(id); });
  const auto count = fired();
  // More than two periods, enough for a timer still alive to fire again; the sync then waits for
  // any firing in progress.
  std::this_thread::sleep_for(milliseconds(70));
  queue.sync([] {});
  EXPECT_EQ(fired(), count);
  ASSERT_GE(count, 3u);
  // Each firing comes no earlier than its due time, a whole number of periods after the start.
  for (std::size_t i = 1; i < count; ++i) EXPECT_GE(firings[i] - start, milliseconds(30) * i);
}

TEST(SerialQueue, ATimerStartedFromATaskFiresBeforeLaterTasks) {
  SerialQueue queue("q");
  std::string ran;
  // The first firing is due at once and goes ahead of tasks that may already be waiting, so t
  // comes before a.
  queue.async([&] { queue.startTimer(std::chrono::hours(1), [&] { ran += "t"; }); });
  queue.async([&] { ran += "a"; });
  queue.sync([] {});
  EXPECT_EQ(ran, "ta");
}

TEST(QtScheduler, TheMainQueueRunsOnTheMainThreadWhicheverThreadAsksFirst) {
  QThread* ranOn = nullptr;
  // Should this be the first use of main() in the process, a scheduler tied to the thread that
  // first asks would land on asker, which runs no event loop and is about to end.
  std::thread asker([&] { QtScheduler::main().post([&] { ranOn = QThread::currentThread(); }); });
  asker.join();
  QElapsedTimer timer;
  timer.start();
  while (ranOn == nullptr && timer.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

}  // namespace
}  // namespace tolv::platform
