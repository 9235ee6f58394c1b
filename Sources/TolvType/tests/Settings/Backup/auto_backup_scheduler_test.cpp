// The weekly backup against the loopback backup service, on a manual clock.
#include "TolvType/Settings/Backup/auto_backup_scheduler.h"

#include <gtest/gtest.h>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/tests/Settings/Backup/cloud_backup_service.h"

namespace tolv::app {
namespace {

using core::Language;
using Key = core::SettingsKey;
using std::chrono::seconds;

// 2026-12-17 12:00 UTC.
constexpr double kNow = 1797508800;
// Taken from the scheduler, so the due dates tested below follow the constant.
constexpr double kWeek = AutoBackupScheduler::kMinimumSecondsBetweenRuns;

// Three things move a test on, each separately: the manual queue fires the checks, `now` is the
// date the scheduler reads, and the Qt loop, turned by settle, brings the service's replies.
// Advancing the queue does not change the date.
class AutoBackupSchedulerTest : public testing::CloudBackupTest {
 protected:
  void SetUp() override {
    CloudBackupTest::SetUp();
    fresh();
  }

  // Automatic backup on, zh and bo backed up before, never run, signed in,
  // and a new scheduler; the service forgets its requests.
  void fresh() {
    // Table tests call this once per case. The old scheduler is let go first, so that it does not
    // meet the settings being reset below.
    scheduler = nullptr;
    settings->set(Key::autoBackup, true);
    settings->set(Key::offlineMode, false);
    settings->set(Key::lastAutoBackupAt, 0.0);
    settings->setBackedUpLanguages({Language::zh, Language::bo});
    signIn();
    server.requests.clear();
    onRequest = nullptr;
    // Called for its effect: taking the lines logged so far keeps an earlier case out of
    // backupLines().
    logged();
    AutoBackupScheduler::Environment environment;
    environment.settings = settings;
    environment.mainQueue = &queue;
    // Asked anew at each call, so a sign-in or sign-out in the middle of a run is seen.
    environment.sessionState = [this] { return sessionState(); };
    environment.backup = calls;
    environment.backend = loop->client;
    // Runs the work at once in the caller's thread. The hook before it gives a test the moment
    // between the last upload and the recording of the run.
    environment.background = [this](std::function<void()> work) {
      if (beforeRecording) beforeRecording();
      work();
    };
    environment.now = [this] { return now; };
    scheduler = AutoBackupScheduler::make(std::move(environment));
  }

  // Starts the scheduler and lets the first check run with its run.
  void firstTick() {
    scheduler->start();
    queue.advance(AutoBackupScheduler::kFirstTickDelay);
    settleRun();
  }
  // Returns at once if the check started no run, so firstTick() also serves the cases in which
  // nothing may start.
  void settleRun() {
    ASSERT_TRUE(settle([this] { return !scheduler->running(); }));
  }
  double lastRun() const { return settings->get(Key::lastAutoBackupAt); }
  // The scheduler's own log lines; the service client logs its failures too.
  std::vector<std::string> backupLines() {
    // Moves the lines out of what logged() hands over, so a test calls this once after a run and
    // keeps the result.
    std::vector<std::string> lines;
    for (auto& line : logged()) {
      if (line.find("自动备份") != std::string::npos) lines.push_back(std::move(line));
    }
    return lines;
  }

  // Seconds since 1970, as in kNow; a test that lets time pass adds to it by hand.
  double now = kNow;
  // Empty unless a test sets it.
  std::function<void()> beforeRecording;
  std::shared_ptr<AutoBackupScheduler> scheduler;
};

TEST_F(AutoBackupSchedulerTest, StartingTwiceInstallsOneRepeatingCheckAndOneFirstCheck) {
  scheduler->start();
  scheduler->start();
  // One entry is the repeating check and the other the first check; a second start that was not
  // ignored would make four.
  EXPECT_EQ(queue.pendingCount(), 2u);
  // One second short of the first delay, neither entry is due.
  EXPECT_EQ(queue.advance(AutoBackupScheduler::kFirstTickDelay - seconds(1)), 0);
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(AutoBackupSchedulerTest, TheFirstCheckUploadsEveryBackedUpLanguageInOrderAndRecordsTheRun) {
  firstTick();
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/v1/backup/zh", "PUT /api/v1/backup/bo"}));
  EXPECT_EQ(lastRun(), kNow);
  const auto lines = backupLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "每周自动备份开始:zh/bo");
  // The logged size is that of the body the service stored, not an estimate.
  EXPECT_EQ(lines[1], "自动备份 zh:" + std::to_string(stored.at("zh").size()) + " 字节");
  EXPECT_EQ(lines[2], "自动备份 bo:" + std::to_string(stored.at("bo").size()) + " 字节");
  EXPECT_EQ(lines[3], "每周自动备份完成");
}

TEST_F(AutoBackupSchedulerTest, ARunIsDueExactlyAWeekAfterTheLastOne) {
  struct Case {
    const char* name;
    double sinceLast;
    bool runs;
  };
  for (const auto& c : {Case{"a week", kWeek, true}, Case{"a second less", kWeek - 1, false},
                        Case{"never before", kNow, true}}) {
    SCOPED_TRACE(c.name);
    fresh();
    // The limit is inclusive: a difference of exactly kWeek runs, kWeek - 1 does not. For "never
    // before" this is kNow - kNow = 0, the value fresh() also sets.
    settings->set(Key::lastAutoBackupAt, kNow - c.sinceLast);
    firstTick();
    EXPECT_EQ(server.requests.size(), c.runs ? 2u : 0u);
    // A check that is not due leaves the old time as it was; moving it would put the next run off
    // again and again.
    EXPECT_EQ(lastRun(), c.runs ? kNow : kNow - c.sinceLast);
  }
}

TEST_F(AutoBackupSchedulerTest, NothingStartsWithoutEveryCondition) {
  struct Case {
    const char* name;
    std::function<void(AutoBackupSchedulerTest&)> arrange;
  };
  const Case cases[] = {
      {"automatic backup off", [](auto& t) { t.settings->set(Key::autoBackup, false); }},
      {"offline mode", [](auto& t) { t.settings->set(Key::offlineMode, true); }},
      {"signed out", [](auto& t) { t.session.signOut(); }},
      {"nothing backed up before", [](auto& t) { t.settings->setBackedUpLanguages({}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // Takes one condition away from the full set made by fresh(), so each is shown to be enough to
    // prevent a run. It happens after the scheduler is built, so the conditions have to be read at
    // the check.
    c.arrange(*this);
    firstTick();
    EXPECT_TRUE(server.requests.empty());
    EXPECT_FALSE(scheduler->running());
    EXPECT_EQ(lastRun(), 0);
    EXPECT_TRUE(backupLines().empty());
  }
}

TEST_F(AutoBackupSchedulerTest, AFailedLanguageIsLoggedAndTheRunGoesOn) {
  failing = {"zh"};
  firstTick();
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/v1/backup/zh", "PUT /api/v1/backup/bo"}));
  const auto lines = backupLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].starts_with("自动备份 zh 失败:")) << lines[1];
  EXPECT_EQ(lines[2].rfind("自动备份 bo:", 0), 0u) << lines[2];
  // One uploaded language is enough for the run to count, so zh waits for the next weekly run.
  EXPECT_EQ(lastRun(), kNow);
}

TEST_F(AutoBackupSchedulerTest, ARunWithoutASuccessRecordsNothingAndTheNextCheckTriesAgain) {
  failing = {"zh", "bo"};
  firstTick();
  EXPECT_EQ(lastRun(), 0);
  EXPECT_EQ(server.requests.size(), 2u);

  failing.clear();
  // The date and the queue are moved separately, here by six hours and by one check interval. The
  // failed run left the last time at 0, so this check is due without a week's wait.
  now += 21600;
  queue.advance(AutoBackupScheduler::kTickInterval);
  settleRun();
  // Two failed uploads from the first run and two from this one.
  EXPECT_EQ(server.requests.size(), 4u);
  EXPECT_EQ(lastRun(), now);

  // Six hours later the week has not passed.
  now += 21600;
  queue.advance(AutoBackupScheduler::kTickInterval);
  settleRun();
  EXPECT_EQ(server.requests.size(), 4u);
}

TEST_F(AutoBackupSchedulerTest, ASignOutDuringARunEndsItWithoutATrace) {
  settings->setBackedUpLanguages({Language::zh, Language::bo, Language::mvf});
  // Signs out while the first upload is with the service, so its reply comes back to a session
  // that is gone.
  onRequest = [this](const Request&) { session.signOut(); };
  firstTick();
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/v1/backup/zh"}));
  EXPECT_EQ(lastRun(), 0);
  // Neither a result for zh nor a closing line follows the start line.
  EXPECT_EQ(backupLines(), (std::vector<std::string>{"每周自动备份开始:zh/bo/mvf"}));
}

TEST_F(AutoBackupSchedulerTest, AnotherAccountOrOfflineModeBetweenUploadsEndsTheRun) {
  struct Case {
    const char* name;
    std::function<void(AutoBackupSchedulerTest&)> change;
  };
  const Case cases[] = {
      {"another account", [](auto& t) { t.signIn(8); }},
      {"offline mode", [](auto& t) { t.settings->set(Key::offlineMode, true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    onRequest = [this, &c](const Request&) {
      onRequest = nullptr;
      c.change(*this);
    };
    firstTick();
    // The change comes with the first upload, so the second language is not sent, and the one
    // upload made does not count as a run.
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(lastRun(), 0);
  }
}

TEST_F(AutoBackupSchedulerTest, ASessionThatChangesBeforeTheRecordingRecordsNothing) {
  beforeRecording = [this] { signIn(8); };
  firstTick();
  // Both uploads went through, yet no time is stored: the session is compared once more right
  // before the recording, so one account's run is not booked under another.
  EXPECT_EQ(server.requests.size(), 2u);
  EXPECT_EQ(lastRun(), 0);
  const auto lines = backupLines();
  EXPECT_EQ(std::ranges::count(lines, std::string("每周自动备份完成")), 0);
}

TEST_F(AutoBackupSchedulerTest, ACheckDuringARunStartsNoSecondOne) {
  scheduler->start();
  queue.advance(AutoBackupScheduler::kFirstTickDelay);
  ASSERT_TRUE(scheduler->running());
  // The first upload has not been answered yet: the Qt loop did not turn.
  queue.advance(AutoBackupScheduler::kTickInterval);
  settleRun();
  // A second run beside the first would have made four requests.
  EXPECT_EQ(server.requests.size(), 2u);
}

}  // namespace
}  // namespace tolv::app
