#include "TolvType/Controller/daemon_claim.h"

#include <gtest/gtest.h>

namespace tolv::app::DaemonClaim {
namespace {

constexpr const char* kBundle = "test.claim.bundle";

TEST(DaemonClaim, OneServiceServesADaemonUntilItStartsToQuit) {
  auto serving = claim(kBundle, "daemon-a");
  ASSERT_NE(serving.port, nullptr);
  EXPECT_FALSE(serving.servedElsewhere);

  const auto surplus = claim(kBundle, "daemon-a");
  EXPECT_EQ(surplus.port, nullptr);
  EXPECT_TRUE(surplus.servedElsewhere);

  // A service of the daemon before a restart, still exiting, turns none away;
  // nor does another bundle's.
  const auto restarted = claim(kBundle, "daemon-b");
  EXPECT_NE(restarted.port, nullptr);
  EXPECT_FALSE(restarted.servedElsewhere);
  EXPECT_NE(claim("test.claim.other", "daemon-a").port, nullptr);

  // Given up as the service starts to quit: one started meanwhile serves.
  serving.port.reset();
  const auto next = claim(kBundle, "daemon-a");
  EXPECT_NE(next.port, nullptr);
  EXPECT_FALSE(next.servedElsewhere);
}

}  // namespace
}  // namespace tolv::app::DaemonClaim
