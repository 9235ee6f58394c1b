/*
 * Checks that notifications posted through `DistributedNotificationCenter` reach the right
 * observers, with their user info, on the right thread. Delivery happens while Qt events are
 * processed, so each test posts and then runs `spinUntil` before it looks at what arrived.
 * Observers write to local variables by reference.
 */
#include "Platform/Notifications/distributed_notification_center.h"

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

// Returns quietly on timeout as well, so callers must check the outcome themselves afterwards. The
// condition is tested before events are processed, so one that already holds returns at once.
void spinUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(DistributedNotificationCenter, DeliversPostsOfItsNameWithTheirUserInfo) {
  DistributedNotificationCenter center;
  ASSERT_TRUE(center.isConnected()) << center.lastError();
  std::vector<Notification> received;
  int others = 0;
  center.addObserver("cn.test.changed", [&](const Notification& n) { received.push_back(n); });
  center.addObserver("cn.test.other", [&](const Notification&) { ++others; });
  ASSERT_TRUE(center.post("cn.test.changed", {{"key", "ui.skin"}, {"text", "蒙古文 ᠮᠣᠩᠭᠣᠯ"}}));
  spinUntil([&] { return !received.empty(); });
  // An assertion, not an expectation, because `received[0]` below would be out of bounds after a
  // timeout.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].name, "cn.test.changed");
  EXPECT_EQ(received[0].userInfo, (UserInfo{{"key", "ui.skin"}, {"text", "蒙古文 ᠮᠣᠩᠭᠣᠯ"}}));
  EXPECT_EQ(others, 0);
}

TEST(DistributedNotificationCenter, RemovedObserversHearNothingMore) {
  DistributedNotificationCenter center;
  ASSERT_TRUE(center.isConnected()) << center.lastError();
  int removedCalls = 0;
  int keptCalls = 0;
  const auto removed = center.addObserver("cn.test.n", [&](const Notification&) { ++removedCalls; });
  // The kept observer shows when the post has been delivered; without it, zero calls to the
  // removed one could just mean that nothing had arrived yet.
  center.addObserver("cn.test.n", [&](const Notification&) { ++keptCalls; });
  center.removeObserver(removed);
  ASSERT_TRUE(center.post("cn.test.n", {}));
  spinUntil([&] { return keptCalls > 0; });
  EXPECT_EQ(keptCalls, 1);
  EXPECT_EQ(removedCalls, 0);
}

TEST(DistributedNotificationCenter, ObserversOfOtherProcessesSkipTheirOwnProcesssPosts) {
  DistributedNotificationCenter center;
  ASSERT_TRUE(center.isConnected()) << center.lastError();
  int allCalls = 0;
  int otherProcessCalls = 0;
  // Registered before the unrestricted observer, whose two calls show that both posts came through
  // and that this one skipped them.
  center.addObserver("cn.test.own", [&](const Notification&) { ++otherProcessCalls; },
                     DistributedNotificationCenter::Posters::otherProcesses);
  center.addObserver("cn.test.own", [&](const Notification&) { ++allCalls; });
  // A second centre of this process shares its connection: still this process.
  DistributedNotificationCenter second;
  ASSERT_TRUE(center.post("cn.test.own", {}));
  ASSERT_TRUE(second.post("cn.test.own", {}));
  spinUntil([&] { return allCalls == 2; });
  EXPECT_EQ(allCalls, 2);
  EXPECT_EQ(otherProcessCalls, 0);
}

// The centre is first used here on a thread that has finished before any events are processed, so
// delivery cannot rely on that thread and must happen on the one running the application's events.
TEST(DistributedNotificationCenter, TheSharedCentreDeliversOnTheApplicationsThreadWhoeverMadeIt) {
  std::atomic<int> delivered = 0;
  std::thread::id deliveredOn;
  std::thread maker([&] {
    auto& center = DistributedNotificationCenter::shared();
    center.addObserver("cn.test.shared", [&](const Notification&) {
      deliveredOn = std::this_thread::get_id();
      // Counted after the thread id is stored, so once the waiting loop sees the count the id is
      // there to read.
      ++delivered;
    });
    EXPECT_TRUE(center.post("cn.test.shared", {}));
  });
  maker.join();
  spinUntil([&] { return delivered > 0; });
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
  EXPECT_EQ(&DistributedNotificationCenter::shared(), &DistributedNotificationCenter::shared());
}

}  // namespace
}  // namespace tolv::platform
