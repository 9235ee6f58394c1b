#include "TolvCore/Foundation/runtime_issues.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "Platform/Scheduling/main_loop_activity.h"
#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::core {
namespace {

struct Issue {
  std::string kind;
  std::string summary;
  std::string detail;
  bool operator==(const Issue&) const = default;
};

void PrintTo(const Issue& issue, std::ostream* out) {
  *out << "{" << issue.kind << ", " << issue.summary << ", " << issue.detail << "}";
}

// A reporter on a manual clock whose main queue runs only when asked. The
// timer's period is long, so monitor gives exactly its first tick and the
// test drives the rest with tick().
class RuntimeIssuesTest : public testing::Test {
 protected:
  void SetUp() override {
    issues_->configure(
        [this](const std::string& kind, const std::string& summary, const std::string& detail) {
          delivered_.push_back({kind, summary, detail});
        });
  }

  // Waits for the worker to stop the watchdog: the reporter outlives the
  // fixture, whose clock and loop it would otherwise still reach.
  void TearDown() override {
    issues_->monitor(false, {});
    issues_->drain();
  }

  void at(double seconds) { now_ = seconds; }

  std::vector<Issue> take() {
    issues_->drain();
    return std::exchange(delivered_, {});
  }

  RuntimeIssues::Flush flush() {
    return [this] { ++flushes_; };
  }
  int flushes() {
    issues_->drain();
    return flushes_;
  }

  void tickAt(double seconds) {
    at(seconds);
    issues_->tick(flush());
    issues_->drain();
  }

  // The main thread runs the pending probe, which reports back to the worker.
  void answerProbe() {
    mainQueue_.runPending();
    issues_->drain();
  }

  std::atomic<double> now_ = 0;
  platform::ManualScheduler mainQueue_;
  std::shared_ptr<RuntimeIssues> issues_ = RuntimeIssues::make({
      .uptime = [this] { return now_.load(); },
      .mainQueue = &mainQueue_,
      .tickPeriod = std::chrono::hours(1),
  });
  std::vector<Issue> delivered_;
  int flushes_ = 0;
};

TEST_F(RuntimeIssuesTest, ReportsOnlyFailedServiceCallsUnderTheApiWithTheirGroup) {
  struct Case {
    const char* name;
    std::optional<std::string_view> path;
    int status;
    bool cancelled;
    std::optional<std::string> summary;
  };
  const Case cases[] = {
      {"named group", "/api/v1/ai/translate", 404, false, "HTTP ai"},
      {"status 0 is a failure", "/api/v1/ai/translate", 0, false, "HTTP ai"},
      {"negative status", "/api/v1/sync/pull", -1, false, "HTTP sync"},
      {"199", "/api/v1/account/me", 199, false, "HTTP account"},
      {"400", "/api/v1/offline/models", 400, false, "HTTP offline"},
      {"backup", "/api/v1/backup", 500, false, "HTTP backup"},
      {"config", "/api/v1/config/x", 503, false, "HTTP config"},
      {"packs", "/api/v1/packs/zh/manifest", 502, false, "HTTP packs"},
      {"empty pieces are skipped", "/api/v1//sync/x", 500, false, "HTTP sync"},
      {"other group", "/api/v1/wordpacks", 500, false, "HTTP API"},
      {"group only resembles client", "/api/v1/client-config", 500, false, "HTTP API"},
      {"groups are case-sensitive", "/api/v1/AI/x", 500, false, "HTTP API"},
      {"no group", "/api/v1/", 500, false, "HTTP API"},
      {"success", "/api/v1/ai/translate", 200, false, std::nullopt},
      {"redirect", "/api/v1/ai/translate", 399, false, std::nullopt},
      {"cancelled", "/api/v1/ai/translate", 404, true, std::nullopt},
      {"no path", std::nullopt, 500, false, std::nullopt},
      {"crash upload", "/api/v1/client/crash", 500, false, std::nullopt},
      {"client group", "/api/v1/client", 500, false, std::nullopt},
      {"client after empty piece", "/api/v1//client/crash", 500, false, std::nullopt},
      {"outside the api", "/healthz", 500, false, std::nullopt},
      {"other api version", "/api/v2/ai/translate", 500, false, std::nullopt},
      {"prefix without slash", "/api/v1", 500, false, std::nullopt},
  };
  double clock = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh de-duplication window for every case.
    at(clock += 60);
    issues_->http(c.path, c.status, c.cancelled);
    const auto issues = take();
    if (c.summary) {
      EXPECT_EQ(issues, (std::vector<Issue>{{"error", *c.summary, "code=" + std::to_string(c.status)}}));
    } else {
      EXPECT_TRUE(issues.empty());
    }
  }
}

TEST_F(RuntimeIssuesTest, DeliversAnIssueOncePerMinuteCountedFromItsDelivery) {
  issues_->failure("HTTP ai", 404);
  issues_->failure("HTTP ai", 404);
  issues_->failure("HTTP ai", 500);
  EXPECT_EQ(take(), (std::vector<Issue>{{"error", "HTTP ai", "code=404"}, {"error", "HTTP ai", "code=500"}}));
  at(30);
  issues_->failure("HTTP ai", 404);
  at(59.5);
  issues_->failure("HTTP ai", 404);
  EXPECT_TRUE(take().empty());
  // Dropped repeats did not renew the key.
  at(60);
  issues_->failure("HTTP ai", 404);
  EXPECT_EQ(take(), (std::vector<Issue>{{"error", "HTTP ai", "code=404"}}));
}

TEST_F(RuntimeIssuesTest, WatchdogIssuesAreKeyedBySummaryAlone) {
  issues_->emitIssue("watchdog", "主线程无响应", "observed_ms=1000");
  issues_->emitIssue("watchdog", "主线程无响应", "observed_ms=1003");
  issues_->emitIssue("error", "s", "code=1");
  issues_->emitIssue("error", "s", "code=2");
  EXPECT_EQ(take().size(), 3u);
}

TEST_F(RuntimeIssuesTest, DeliversAtMost128DistinctIssuesPerMinute) {
  for (int i = 0; i < 128; ++i) issues_->failure("issue " + std::to_string(i), i);
  EXPECT_EQ(take().size(), 128u);
  at(59);
  issues_->failure("one more", 1);
  EXPECT_TRUE(take().empty());
  at(60);
  issues_->failure("one more", 1);
  EXPECT_EQ(take(), (std::vector<Issue>{{"error", "one more", "code=1"}}));
}

TEST(RuntimeIssues, DropsIssuesUntilASinkIsConfigured) {
  platform::ManualScheduler mainQueue;
  const auto issues = RuntimeIssues::make({.uptime = [] { return 0.0; }, .mainQueue = &mainQueue});
  issues->failure("early", 1);
  std::vector<std::string> delivered;
  issues->configure([&](const std::string&, const std::string& summary, const std::string&) {
    delivered.push_back(summary);
  });
  // The dropped issue left no de-duplication key behind.
  issues->failure("early", 1);
  issues->drain();
  EXPECT_EQ(delivered, std::vector<std::string>{"early"});
}

TEST_F(RuntimeIssuesTest, AStalledProbeIsReportedOnceWithTheTimeFirstObserved) {
  issues_->monitor(true, flush());
  issues_->drain();
  EXPECT_EQ(mainQueue_.pendingCount(), 1u);
  tickAt(0.999);
  EXPECT_TRUE(take().empty());
  tickAt(1.5);
  EXPECT_EQ(take(), (std::vector<Issue>{{"watchdog", "主线程无响应", "observed_ms=1500"}}));
  tickAt(2.5);
  tickAt(3.5);
  EXPECT_TRUE(take().empty());
  // No second probe while the first is pending.
  EXPECT_EQ(mainQueue_.pendingCount(), 1u);

  answerProbe();
  tickAt(4.5);
  EXPECT_EQ(mainQueue_.pendingCount(), 1u);
  // A second stall within the minute is de-duplicated by its summary.
  tickAt(6);
  EXPECT_TRUE(take().empty());
  answerProbe();
  tickAt(64);
  tickAt(65.25);
  EXPECT_EQ(take(), (std::vector<Issue>{{"watchdog", "主线程无响应", "observed_ms=1250"}}));
}

// The limit is the environment's: a sanitizer build gives the service a
// longer one.
TEST_F(RuntimeIssuesTest, AStallIsReportedAtTheEnvironmentsLimit) {
  issues_ = RuntimeIssues::make({
      .uptime = [this] { return now_.load(); },
      .mainQueue = &mainQueue_,
      .tickPeriod = std::chrono::hours(1),
      .stallSeconds = 4,
  });
  SetUp();
  issues_->monitor(true, flush());
  issues_->drain();
  for (const double second : {1.0, 2.0, 3.0, 3.999}) tickAt(second);
  EXPECT_TRUE(take().empty());
  tickAt(4);
  EXPECT_EQ(take(), (std::vector<Issue>{{"watchdog", "主线程无响应", "observed_ms=4000"}}));
}

TEST_F(RuntimeIssuesTest, AResponsiveMainThreadIsNeverReported) {
  issues_->monitor(true, flush());
  issues_->drain();
  for (int second = 1; second <= 10; ++second) {
    answerProbe();
    tickAt(second);
    EXPECT_EQ(mainQueue_.pendingCount(), 1u);
  }
  EXPECT_TRUE(take().empty());
}

TEST_F(RuntimeIssuesTest, AGapBetweenTicksRestartsTheMeasurement) {
  issues_->monitor(true, flush());
  issues_->drain();
  tickAt(3);
  tickAt(3.875);
  EXPECT_TRUE(take().empty());
  tickAt(4);
  EXPECT_EQ(take(), (std::vector<Issue>{{"watchdog", "主线程无响应", "observed_ms=1000"}}));
}

TEST_F(RuntimeIssuesTest, AGapOfExactlyTwoAndAHalfSecondsIsNoRestart) {
  issues_->monitor(true, flush());
  issues_->drain();
  tickAt(2.5);
  EXPECT_EQ(take(), (std::vector<Issue>{{"watchdog", "主线程无响应", "observed_ms=2500"}}));
}

TEST_F(RuntimeIssuesTest, FlushesAtTheFirstTickThenOnceAMinuteAcrossRestarts) {
  at(5);
  issues_->monitor(true, flush());
  EXPECT_EQ(flushes(), 1);
  for (double second = 6; second < 65; ++second) tickAt(second);
  tickAt(64.5);
  EXPECT_EQ(flushes(), 1);
  tickAt(65);
  tickAt(66);
  EXPECT_EQ(flushes(), 2);
  // A restarted watchdog keeps the time of the next flush.
  issues_->monitor(false, flush());
  at(100);
  issues_->monitor(true, flush());
  EXPECT_EQ(flushes(), 2);
  tickAt(125);
  EXPECT_EQ(flushes(), 3);
}

TEST_F(RuntimeIssuesTest, StoppingTheWatchdogForgetsThePendingProbe) {
  issues_->monitor(true, flush());
  issues_->monitor(false, flush());
  issues_->drain();
  at(0.5);
  issues_->monitor(true, flush());
  issues_->drain();
  EXPECT_EQ(mainQueue_.pendingCount(), 2u);
  tickAt(1.25);
  EXPECT_TRUE(take().empty());
  tickAt(1.5);
  EXPECT_EQ(take(), (std::vector<Issue>{{"watchdog", "主线程无响应", "observed_ms=1000"}}));
}

// The same reporter watching a main loop whose wake-ups the test makes: the
// probe's run is one, and the test's own work the others.
class SleepingWatchdogTest : public RuntimeIssuesTest {
 protected:
  void SetUp() override {
    issues_ = RuntimeIssues::make({
        .uptime = [this] { return now_.load(); },
        .mainQueue = &mainQueue_,
        .tickPeriod = std::chrono::hours(1),
        .mainLoop = &loop_,
    });
    RuntimeIssuesTest::SetUp();
    issues_->monitor(true, flush());
    issues_->drain();
  }
  // The loop wakes for the probe and runs it, then the worker ticks.
  void quietSecond(double second) {
    loop_.woke();
    answerProbe();
    tickAt(second);
  }

  platform::CountedMainLoopActivity loop_;
};

TEST_F(SleepingWatchdogTest, SleepsAfterQuietTicksAndWakesWithTheLoopToCatchAStall) {
  for (int second = 1; second <= RuntimeIssues::kQuietTicksBeforeSleep; ++second) {
    quietSecond(second);
    EXPECT_FALSE(issues_->isAsleep());
  }
  quietSecond(RuntimeIssues::kQuietTicksBeforeSleep + 1);
  EXPECT_TRUE(issues_->isAsleep());
  EXPECT_EQ(mainQueue_.pendingCount(), 0u) << "asleep before posting another probe";
  const int flushesAsleep = flushes();
  tickAt(200);
  EXPECT_EQ(mainQueue_.pendingCount(), 0u) << "a sleeping watchdog ticks no more";

  // The loop wakes for work of its own that then blocks it.
  at(300);
  loop_.woke();
  issues_->drain();
  EXPECT_FALSE(issues_->isAsleep());
  EXPECT_EQ(mainQueue_.pendingCount(), 1u) << "woken, it ticks at once";
  EXPECT_EQ(flushes(), flushesAsleep + 1) << "the flush that fell due while it slept";
  tickAt(301.5);
  EXPECT_EQ(take(), (std::vector<Issue>{{"watchdog", "主线程无响应", "observed_ms=1500"}}));
}

TEST_F(SleepingWatchdogTest, NeverSleepsWhileTheLoopWorksOrAProbeWaits) {
  struct Case {
    const char* name;
    int ownWakeups;  // per second, beside the probe's
    bool probeAnswered;
  };
  const Case cases[] = {
      {"a busy loop", 2, true},
      {"a stalled loop", 0, false},
  };
  double second = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    issues_->monitor(true, flush());
    for (int i = 0; i < 3 * RuntimeIssues::kQuietTicksBeforeSleep; ++i) {
      for (int wake = 0; wake < c.ownWakeups; ++wake) loop_.woke();
      if (c.probeAnswered)
        quietSecond(second += 1);
      else
        tickAt(second += 1);
      EXPECT_FALSE(issues_->isAsleep());
    }
  }
}

TEST_F(SleepingWatchdogTest, AStoppedWatchdogIsNotWokenByTheLoop) {
  for (int second = 1; second <= RuntimeIssues::kQuietTicksBeforeSleep + 1; ++second) quietSecond(second);
  ASSERT_TRUE(issues_->isAsleep());
  issues_->monitor(false, {});
  loop_.woke();
  issues_->drain();
  EXPECT_FALSE(issues_->isAsleep());
  EXPECT_EQ(mainQueue_.pendingCount(), 0u);
}

TEST(RuntimeIssues, ABlockedMainThreadGivesExactlyOneWatchdogReport) {
  // The system's clock and timers with the limit of a normal build, which a
  // sanitizer build raises.
  auto environment = RuntimeIssues::systemEnvironment();
  environment.stallSeconds = 1.0;
  const auto issues = RuntimeIssues::make(environment);
  std::mutex mutex;
  std::vector<Issue> delivered;
  issues->configure([&](const std::string& kind, const std::string& summary, const std::string& detail) {
    std::lock_guard lock(mutex);
    delivered.push_back({kind, summary, detail});
  });
  std::atomic<int> flushes = 0;
  issues->monitor(true, [&] { ++flushes; });
  const auto pump = [](int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  pump(1300);
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(delivered.empty());
  }
  // Three ticks fall inside the stall whatever the phase of the timer.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  pump(1300);
  issues->monitor(false, {});
  issues->drain();
  EXPECT_EQ(flushes, 1);
  std::lock_guard lock(mutex);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].kind, "watchdog");
  EXPECT_EQ(delivered[0].summary, "主线程无响应");
  ASSERT_TRUE(delivered[0].detail.starts_with("observed_ms="));
  const int observedMs = std::stoi(delivered[0].detail.substr(12));
  EXPECT_GE(observedMs, 1000);
  EXPECT_LT(observedMs, 3500);
}

}  // namespace
}  // namespace tolv::core
