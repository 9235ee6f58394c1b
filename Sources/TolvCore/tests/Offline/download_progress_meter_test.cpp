/*
 * Checks how often download progress is reported and how the speed, fraction and remaining time
 * are worked out. The meter is handed the time with each call and is restarted before its first
 * report, so the tests step through seconds of download without waiting.
 */
#include "TolvCore/Offline/download_progress_meter.h"

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using namespace std::chrono_literals;
using Clock = DownloadProgressMeter::Clock;

TEST(DownloadProgressMeter, UnforcedReportsComeAtMostEveryQuarterSecond) {
  DownloadProgressMeter meter;
  // An arbitrary start, away from the clock's zero point.
  const auto start = Clock::time_point{} + 1h;
  meter.restart(start, 0);
  ASSERT_TRUE(meter.report(start, 0, 1000, true));
  // Data every 10 ms for two seconds.
  std::vector<Clock::time_point> reported;
  for (int step = 1; step <= 200; ++step) {
    const auto now = start + step * 10ms;
    if (meter.report(now, step * 5, 1000, false)) reported.push_back(now);
  }
  // The forced report at the start opens the first interval, so the others come at 250 ms, 500 ms
  // and so on up to 2000 ms: eight in all.
  ASSERT_EQ(reported.size(), 8U);
  for (std::size_t i = 1; i < reported.size(); ++i) EXPECT_GE(reported[i] - reported[i - 1], 250ms);
  // Just 1 ms after the previous report, so it would be held back if it were not forced.
  EXPECT_TRUE(meter.report(start + 2001ms, 1000, 1000, true));  // forced reports always come
}

TEST(DownloadProgressMeter, SpeedIsAveragedOverTheLastTwoAndAHalfSeconds) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::chrono::milliseconds, long long>>
        samples;  // after the restart at 0 with 0 bytes
    double speed;
  };
  // With the last sample at 4 s, the window reaches back to 1.5 s. From 3 s to 4 s, 1000 bytes
  // arrive, hence 1000 per second; counting from the restart would give 3100 / 4 = 775.
  const Case cases[] = {
      {"one report at the start", {{0ms, 0}}, 0},
      {"too soon to tell", {{200ms, 500}}, 0},
      {"steady", {{1000ms, 1000}, {2000ms, 2000}}, 1000},
      {"old samples fall out", {{1000ms, 100}, {3000ms, 2100}, {4000ms, 3100}}, 1000},
      {"a sample exactly 2.5 s old stays", {{500ms, 0}, {3000ms, 2500}}, 1000},
      {"never negative", {{1000ms, -5000}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadProgressMeter meter;
    const auto start = Clock::time_point{} + 1h;
    meter.restart(start, 0);
    std::optional<DownloadProgress> last;
    // Forced, so that samples less than a quarter second apart are still reported.
    for (const auto& [at, received] : c.samples) last = meter.report(start + at, received, 10'000, true);
    ASSERT_TRUE(last);
    EXPECT_DOUBLE_EQ(last->bytesPerSecond, c.speed);
  }
}

TEST(DownloadProgress, FractionAndRemainingTime) {
  // A total of 0 gives 0 rather than a division by zero, and more bytes than the total stop at 1.
  EXPECT_EQ((DownloadProgress{5, 0, 10}).fraction(), 0);
  EXPECT_EQ((DownloadProgress{5, 10, 10}).fraction(), 0.5);
  EXPECT_EQ((DownloadProgress{15, 10, 10}).fraction(), 1);
  // Six bytes are left, at 2 per second. At 1 per second there is no estimate, nor when nothing is
  // left.
  EXPECT_EQ((DownloadProgress{4, 10, 2}).etaSeconds(), 3);
  EXPECT_EQ((DownloadProgress{4, 10, 1}).etaSeconds(), std::nullopt);
  EXPECT_EQ((DownloadProgress{10, 10, 100}).etaSeconds(), std::nullopt);
}

}  // namespace
}  // namespace tolv::core
