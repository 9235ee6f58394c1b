/*
 * Drives a ManualScheduler, whose clock moves only through advance, so delays are tested without
 * waiting. Both runPending and advance return how many tasks they ran. Tasks run by due time, and
 * those due together in the order they were posted.
 */
#include "Platform/Scheduling/manual_scheduler.h"

#include <string>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using std::chrono::milliseconds;

TEST(ManualScheduler, RunsNothingUntilAskedThenInDueOrder) {
  ManualScheduler scheduler;
  std::string ran;
  scheduler.postAfter(milliseconds(300), [&] { ran += "c"; });
  scheduler.postAfter(milliseconds(100), [&] { ran += "b"; });
  scheduler.post([&] { ran += "a"; });
  scheduler.postAfter(milliseconds(100), [&] { ran += "B"; });
  EXPECT_EQ(ran, "");
  EXPECT_EQ(scheduler.runPending(), 1);
  EXPECT_EQ(ran, "a");
  EXPECT_EQ(scheduler.advance(milliseconds(99)), 0);
  EXPECT_EQ(scheduler.advance(milliseconds(1)), 2);
  EXPECT_EQ(ran, "abB");
  EXPECT_EQ(scheduler.advance(milliseconds(1000)), 1);
  EXPECT_EQ(ran, "abBc");
  // 99 + 1 + 1000: the clock ends where advance was told to go, not at the last task's due time of
  // 300.
  EXPECT_EQ(scheduler.now(), milliseconds(1100));
}

TEST(ManualScheduler, RunsTasksPostedByTasksAtTheirOwnDueTime) {
  ManualScheduler scheduler;
  std::vector<long> times;
  scheduler.postAfter(milliseconds(10), [&] {
    times.push_back(scheduler.now().count());
    scheduler.postAfter(milliseconds(10), [&] { times.push_back(scheduler.now().count()); });
    // Posted after the nested delay but due at 10 instead of 20, so it runs first; the one advance
    // to 100 covers both.
    scheduler.post([&] { times.push_back(scheduler.now().count()); });
  });
  scheduler.advance(milliseconds(100));
  EXPECT_EQ(times, (std::vector<long>{10, 10, 20}));
}

TEST(ManualScheduler, CancelledTasksNeverRun) {
  ManualScheduler scheduler;
  bool ran = false;
  const auto id = scheduler.postAfter(milliseconds(5), [&] { ran = true; });
  scheduler.cancel(id);
  scheduler.cancel(12345);
  EXPECT_EQ(scheduler.advance(milliseconds(10)), 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace tolv::platform
