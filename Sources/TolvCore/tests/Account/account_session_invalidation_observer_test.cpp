/*
 * Checks which session notices the observer passes on to its receiver, and what a posted notice
 * carries. The first test feeds notices straight into receive, with a recording receiver in place
 * of the session store. The second sends one over the real bus and needs a connection to it.
 */
#include "TolvCore/Account/account_session_invalidation_observer.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace tolv::core {
namespace {

constexpr const char* kUuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// Records what the observer hands over, queue hop included.
class RecordingReceiver : public AccountSessionChangeReceiver {
 public:
  // Runs the task at once on the caller's thread, so the counts are final when receive returns.
  void execute(std::function<void()> task) override {
    ++queued;
    task();
  }
  void receiveExternalChange(const std::string& marker) override { markers.push_back(marker); }

  int queued = 0;
  std::vector<std::string> markers;
};

TEST(AccountSessionInvalidationObserver, HandsOnlyOtherProcessesUuidMarkersToTheStoresQueue) {
  // Only has to differ from this process's own number; no process with that number needs to exist.
  const auto otherPid = std::to_string(::getpid() + 1);
  const auto ownPid = std::to_string(::getpid());
  struct Case {
    const char* name;
    platform::UserInfo info;
    bool handed;
  };
  const Case cases[] = {
      {"another process's marker", {{"pid", otherPid}, {"marker", kUuid}}, true},
      {"a lower-case marker", {{"pid", otherPid}, {"marker", "0f8fad5b-d9cb-469f-a165-70867728950e"}}, true},
      {"this process's own notice", {{"pid", ownPid}, {"marker", kUuid}}, false},
      {"the initial marker", {{"pid", otherPid}, {"marker", "initial"}}, false},
      {"a marker that is no UUID", {{"pid", otherPid}, {"marker", "abc"}}, false},
      {"no pid", {{"marker", kUuid}}, false},
      {"a pid that is no number", {{"pid", "12a"}, {"marker", kUuid}}, false},
      {"no marker", {{"pid", otherPid}}, false},
      {"no user information", {}, false},
  };
  platform::DistributedNotificationCenter center;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new receiver for each case starts the counts at zero.
    auto receiver = std::make_shared<RecordingReceiver>();
    AccountSessionInvalidationObserver observer(receiver, center);
    observer.receive({std::string(AccountSessionInvalidationObserver::kNotificationName), nullptr, c.info});
    // Zero for a refused notice means that it was filtered out before anything was queued, not
    // later inside the task.
    EXPECT_EQ(receiver->queued, c.handed ? 1 : 0);
    EXPECT_EQ(receiver->markers.size(), c.handed ? 1u : 0u);
  }
}

TEST(AccountSessionInvalidationObserver, PostsCarryThisProcessAndTheMarkerOverTheBus) {
  platform::DistributedNotificationCenter center;
  ASSERT_TRUE(center.isConnected()) << center.lastError();
  std::vector<platform::Notification> heard;
  // Listens on the same center before the post, so the notice cannot slip by unheard. This
  // listener has no filter and shows that the notice did arrive; without it, an empty receiver
  // would prove nothing.
  center.addObserver(std::string(AccountSessionInvalidationObserver::kNotificationName),
                     [&](const platform::Notification& n) { heard.push_back(n); });
  auto receiver = std::make_shared<RecordingReceiver>();
  AccountSessionInvalidationObserver observer(receiver, center);
  ASSERT_TRUE(AccountSessionInvalidationObserver::post(center, kUuid));
  QElapsedTimer timer;
  // Delivery needs the event loop to run. If nothing comes within 10 seconds the loop gives up,
  // and the size check below reports it.
  timer.start();
  while (heard.empty() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(heard.size(), 1u);
  // Compares the whole map, so an additional key would fail as well; the pid travels as decimal
  // text.
  EXPECT_EQ(heard[0].userInfo, (platform::UserInfo{{"pid", std::to_string(::getpid())}, {"marker", kUuid}}));
  // Its own notice is no news to the process that posted it.
  EXPECT_TRUE(receiver->markers.empty());
}

}  // namespace
}  // namespace tolv::core
