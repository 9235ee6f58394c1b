/*
 * Checks when an UpdaterController starts its updater, which checks it lets through, and how
 * settings changes reach it in the server and in the settings application. The fixture fills the
 * controller's environment with lambdas that count calls or capture handlers, and a fake updater
 * records what it is asked to do. Settings that should hold at start are written before make(),
 * which builds and starts the controller; later writes test the live reaction. Time passes only
 * when a test advances the manual queue.
 */
#include "TolvType/Updater/updater_controller.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Updater/update_user_driver.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;
using core::SettingsKey;
using Strings = std::vector<std::string>;

// An updater that records what the controller asks of it.
class FakeUpdater final : public SoftwareUpdater {
 public:
  std::optional<std::string> startUpdater() override {
    // Counted before the outcome is decided, so failed starts count too and a retry can be seen.
    // An empty result means success.
    ++startCalls;
    if (startError) return startError;
    return std::nullopt;
  }
  void checkForUpdates() override { ++checks; }
  bool automaticallyChecksForUpdates() const override { return automatic; }
  void setAutomaticallyChecksForUpdates(bool on) override {
    automatic = on;
    ++automaticWrites;
  }
  int startCalls = 0;
  std::optional<std::string> startError;
  int checks = 0;
  bool automatic = false;
  int automaticWrites = 0;
};

class UpdaterControllerTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    log = std::make_shared<core::testing::RecordingLog>();
    core::Log::useSystemLog(log);
  }
  void TearDown() override {
    // The controller goes first, while the log and settings it works with are still in place.
    controller.reset();
    core::Log::useSystemLog(nullptr);
    SettingsTest::TearDown();
  }
  // Builds and starts a controller in either role: true for the server, false for the settings
  // application. A second call replaces the controller and points updater at the new fake.
  UpdaterController& make(bool server) {
    UpdaterController::Environment environment;
    environment.settings = settings.get();
    environment.mainQueue = &queue;
    environment.showsWindow = false;
    environment.makeUpdater = [this](UpdaterUserDriver&, UpdaterDelegate&) {
      auto made = std::make_unique<FakeUpdater>();
      // The controller owns the fake and the fixture keeps a plain pointer to it, which dangles
      // once the controller is reset or replaced.
      updater = made.get();
      // The error is copied when the fake is made, so it has to be set before make(); after that,
      // changes go through updater->startError.
      updater->startError = startError;
      return made;
    };
    environment.postPreferencesChanged = [this] { ++broadcasts; };
    environment.observePreferencesChanged = [this](std::function<void()> handler) {
      // Keeping the handler lets a test play the notification from the other process by calling
      // it.
      external = std::move(handler);
    };
    environment.setActivationPolicy = [this](ActivationPolicy policy) { policies.push_back(policy); };
    environment.keepsRegularWindows = [this] { return regularWindow; };
    environment.saveEngineModels = [this] { ++saves; };
    controller = std::make_unique<UpdaterController>(environment);
    controller->start(server);
    return *controller;
  }

  platform::ManualScheduler queue;
  std::shared_ptr<core::testing::RecordingLog> log;
  std::unique_ptr<UpdaterController> controller;
  FakeUpdater* updater = nullptr;
  std::optional<std::string> startError;
  std::function<void()> external;
  int broadcasts = 0;
  std::vector<ActivationPolicy> policies;
  bool regularWindow = false;
  int saves = 0;
};

TEST_F(UpdaterControllerTest, PolicyTable) {
  struct Case {
    const char* name;
    bool server;
    bool autoCheck;
    bool offline;
    bool automatic;      // automaticallyChecksForUpdates after start
    bool started;        // the updater started at start
    bool background;     // a background check may run
    bool information;    // an information-only check may run
    bool userInitiated;  // the user's check may run
    int explicitChecks;  // checks passed on by checkForUpdatesNow
  };
  // Offline mode outranks the automatic setting: the third row has both on and allows nothing. In
  // the settings application the automatic flag can be true while the updater stays unstarted and
  // background checks are refused; an explicit check works there unless offline.
  const Case cases[] = {
      {"server, automatic on", true, true, false, true, true, true, true, true, 1},
      {"server, automatic off", true, false, false, false, false, false, false, true, 1},
      {"server, offline", true, true, true, false, false, false, false, false, 0},
      {"settings app, automatic on", false, true, false, true, false, false, false, true, 1},
      {"settings app, automatic off", false, false, false, false, false, false, false, true, 1},
      {"settings app, offline", false, true, true, false, false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are written before make(), because the first expectations look at the state
    // right after start.
    settings->set(SettingsKey::updateAutoCheck, c.autoCheck);
    settings->set(SettingsKey::offlineMode, c.offline);
    auto& made = make(c.server);
    EXPECT_EQ(updater->automatic, c.automatic);
    EXPECT_EQ(made.started(), c.started);
    EXPECT_EQ(made.mayPerform(UpdateCheck::background), c.background);
    EXPECT_EQ(made.mayPerform(UpdateCheck::informationOnly), c.information);
    EXPECT_EQ(made.mayPerform(UpdateCheck::userInitiated), c.userInitiated);
    // Empties the log so that what is read below comes from checkForUpdatesNow alone.
    log->take();
    made.checkForUpdatesNow();
    EXPECT_EQ(updater->checks, c.explicitChecks);
    if (c.explicitChecks > 0) {
      EXPECT_TRUE(made.started()) << "an explicit check starts the updater";
      EXPECT_TRUE(log->take().empty());
    } else {
      // A refused check never reaches the updater, but it leaves a line in the log.
      EXPECT_EQ(log->take(), Strings{"单机模式:跳过更新检查"});
    }
    // Ends this controller before the next round writes settings, which it would otherwise react
    // to. From here until the next make(), updater must not be used.
    controller.reset();
  }
}

TEST_F(UpdaterControllerTest, ASecondStartKeepsTheFirstConfiguration) {
  auto& made = make(false);
  auto* first = updater;
  // Had this call taken effect, the controller would schedule background checks as the server
  // does. No second updater is made either.
  made.start(true);
  EXPECT_EQ(updater, first);
  EXPECT_FALSE(made.schedulesBackgroundChecks());
  EXPECT_FALSE(made.started());
}

TEST_F(UpdaterControllerTest, OfflineModeInTheServerStopsAutomaticChecksAtOnce) {
  make(true);
  ASSERT_TRUE(updater->automatic);
  settings->set(SettingsKey::offlineMode, true);
  // The change applies within the settings write itself: nothing advances the queue in between.
  EXPECT_FALSE(updater->automatic);
  EXPECT_EQ(broadcasts, 0) << "the server broadcasts nothing";
}

TEST_F(UpdaterControllerTest, TheSettingsAppTellsTheServerOfUpdateSettingsOnly) {
  make(false);
  settings->set(SettingsKey::offlineMode, true);
  EXPECT_FALSE(updater->automatic);
  EXPECT_EQ(broadcasts, 1);
  // The feed address does not trigger a broadcast, since the controller reads it afresh whenever
  // it is asked for it.
  settings->setUpdateFeedURL("https://example.org/feed.xml");
  settings->set(SettingsKey::switchHud, false);
  EXPECT_EQ(broadcasts, 1) << "other keys neither refresh nor broadcast";
  settings->set(SettingsKey::updateAutoCheck, false);
  EXPECT_EQ(broadcasts, 2);
  // A reset counts as one change and sends one broadcast, however many keys it touches. It also
  // undoes both offline mode and the disabled automatic check, so the flag turns true again.
  settings->resetToDefaults();
  EXPECT_EQ(broadcasts, 3);
  EXPECT_TRUE(updater->automatic) << "a reset refreshes the policy";
  EXPECT_FALSE(controller->started()) << "the settings app never starts for background checks";
}

TEST_F(UpdaterControllerTest, TheServerFollowsTheOtherProcessesChange) {
  make(true);
  ASSERT_TRUE(external);
  // The settings application wrote the shared defaults; this process's own
  // store was not told.
  store("offline_mode", true);
  // Writing the stored value alone changes nothing; the controller rereads it when the handler is
  // called.
  EXPECT_TRUE(updater->automatic);
  external();
  EXPECT_FALSE(updater->automatic);
}

TEST_F(UpdaterControllerTest, AFailedStartIsLoggedAndTriedAgain) {
  startError = "no feed key";
  auto& made = make(true);
  EXPECT_FALSE(made.started());
  EXPECT_EQ(log->take(), Strings{"Sparkle 启动失败：no feed key"});
  // Cleared on the fake itself, as the fixture's own startError was only read when the fake was
  // made.
  updater->startError.reset();
  made.checkForUpdatesNow();
  EXPECT_TRUE(made.started());
  // One failed call at start and one successful retry, made by the explicit check before it is
  // passed on.
  EXPECT_EQ(updater->startCalls, 2);
  EXPECT_EQ(updater->checks, 1);
}

TEST_F(UpdaterControllerTest, AfterACycleTheBackgroundPolicyReturnsUnlessAWindowNeedsTheDockIcon) {
  auto& made = make(true);
  made.didFinishUpdateCycle(UpdateCheck::userInitiated, std::string("timed out"));
  EXPECT_EQ(log->take(), Strings{"Sparkle 检查结束(带错误):timed out"});
  // The policy returns 400 ms after the cycle ends: nothing at 399 ms, and the switch on the next
  // millisecond.
  queue.advance(399ms);
  EXPECT_TRUE(policies.empty());
  queue.advance(1ms);
  EXPECT_EQ(policies, std::vector{ActivationPolicy::prohibited});
  // A window that needs the Dock icon holds the policy back, so the list keeps its single entry
  // even a full second later. A cycle without an error logs nothing.
  regularWindow = true;
  made.didFinishUpdateCycle(UpdateCheck::background, std::nullopt);
  queue.advance(1s);
  EXPECT_EQ(policies.size(), 1u);
  EXPECT_TRUE(log->take().empty());
}

TEST_F(UpdaterControllerTest, TheFeedIsReadFromTheSettingsEachTime) {
  auto& made = make(true);
  EXPECT_EQ(made.feedURLString(), core::ImeSettings::fullFeedURL());
  // Surrounding spaces and the line break are trimmed, and the same controller returns the new
  // address without a restart.
  settings->setUpdateFeedURL("  https://example.org/own.xml \n");
  EXPECT_EQ(made.feedURLString(), "https://example.org/own.xml");
  // The engine models are saved before the relaunch ends this process.
  made.willRelaunchApplication();
  EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace tolv::app
