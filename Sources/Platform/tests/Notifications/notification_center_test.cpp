/*
 * Checks that a notification center hands a post to the observers that match its name and poster,
 * either inside post itself or through a scheduler given at registration. Without a scheduler the
 * handlers have run by the time post returns, so results can be read at once. With one, delivery
 * waits for runPending, and an observer removed in between hears nothing.
 */
#include "Platform/Notifications/notification_center.h"

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::platform {
namespace {

TEST(NotificationCenter, DeliversByNameAndPosterSynchronously) {
  NotificationCenter center;
  int posterA = 0;
  int posterB = 0;
  std::vector<std::string> seen;
  center.addObserver("changed", nullptr, [&](const Notification& n) { seen.push_back("any:" + n.userInfo.at("key")); });
  // Bound to posterA's address, so the k2 post from posterB passes it by, while the nullptr
  // observer above takes both.
  center.addObserver("changed", &posterA, [&](const Notification& n) { seen.push_back("a:" + n.userInfo.at("key")); });
  center.addObserver("other", nullptr, [&](const Notification&) { seen.push_back("other"); });
  center.post("changed", &posterA, {{"key", "k1"}});
  center.post("changed", &posterB, {{"key", "k2"}});
  EXPECT_EQ(seen, (std::vector<std::string>{"any:k1", "a:k1", "any:k2"}));
}

TEST(NotificationCenter, RemovedObserversHearNothingMore) {
  NotificationCenter center;
  int calls = 0;
  const auto id = center.addObserver("n", nullptr, [&](const Notification&) { ++calls; });
  center.post("n", nullptr);
  center.removeObserver(id);
  center.post("n", nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, DeliversThroughASchedulerOnlyWhenItRuns) {
  NotificationCenter center;
  ManualScheduler mainQueue;
  std::vector<std::string> keys;
  center.addObserver("n", nullptr, [&](const Notification& n) { keys.push_back(n.userInfo.at("key")); }, &mainQueue);
  center.post("n", nullptr, {{"key", "first"}});
  EXPECT_TRUE(keys.empty());
  mainQueue.runPending();
  EXPECT_EQ(keys, std::vector<std::string>{"first"});
}

TEST(NotificationCenter, QueuedDeliveryIsDroppedWhenTheObserverWasRemovedMeanwhile) {
  NotificationCenter center;
  ManualScheduler mainQueue;
  int calls = 0;
  const auto id = center.addObserver("n", nullptr, [&](const Notification&) { ++calls; }, &mainQueue);
  center.post("n", nullptr);
  // The delivery is already queued at this point, so whether the observer still exists has to be
  // decided when the task runs, not when it is posted.
  center.removeObserver(id);
  mainQueue.runPending();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tolv::platform
