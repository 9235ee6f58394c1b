/*
 * Checks the limits on starting the service with made-up times passed to tryStart(), so nothing
 * sleeps.
 */
#include "Platform/InputMethod/fcitx5/addon/service_starts.h"

#include <gtest/gtest.h>

namespace tolv::fcitx5addon {
namespace {

using Verdict = ServiceStarts::Verdict;
using namespace std::chrono_literals;

TEST(ServiceStarts, WaitsForAStartOnItsWayThenForTheServiceOrItsTime) {
  ServiceStarts starts;
  const auto t0 = ServiceStarts::Clock::time_point{} + 1h;
  EXPECT_EQ(starts.tryStart(t0), Verdict::start);
  EXPECT_EQ(starts.tryStart(t0 + 1s), Verdict::starting) << "every key before the service is there";
  starts.arrived();
  EXPECT_EQ(starts.tryStart(t0 + 2s), Verdict::start) << "the service left again";
  // Exactly 15 s after the second start, which is no longer less than kStartingTime.
  EXPECT_EQ(starts.tryStart(t0 + 2s + ServiceStarts::kStartingTime), Verdict::start)
      << "a service that never came counts as failed";
}

TEST(ServiceStarts, StartsAServiceThatKeepsDyingOnlySoOftenAMinute) {
  ServiceStarts starts;
  const auto t0 = ServiceStarts::Clock::time_point{} + 1h;
  for (std::size_t start = 0; start < ServiceStarts::kMostStarts; ++start) {
    // Starts at 0, 1, 2, 3 and 4 s; arrived() after each keeps the next from being answered with
    // `starting`.
    EXPECT_EQ(starts.tryStart(t0 + start * 1s), Verdict::start);
    starts.arrived();
  }
  EXPECT_EQ(starts.tryStart(t0 + 10s), Verdict::tooOften);
  EXPECT_EQ(starts.tryStart(t0 + 59s), Verdict::tooOften);
  // At 60 s the start made at 0 s is dropped, which leaves four and room for one more.
  EXPECT_EQ(starts.tryStart(t0 + ServiceStarts::kWindow), Verdict::start)
      << "the first start left the window";
}

}  // namespace
}  // namespace tolv::fcitx5addon
