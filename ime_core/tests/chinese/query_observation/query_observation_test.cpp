/*
 * Checks which byte values each keyboard layout accepts as keys, and how a number of consumed keys
 * maps to an offset in the encoded input.
 */
#include "chinese/query_observation/query_observation.h"

#include <gtest/gtest.h>

#include <string>

namespace ime::query_observation {
namespace {

TEST(QueryObservationLayout, AcceptsEachLayoutsOwnKeys) {
  struct Case {
    std::uint32_t layout;
    std::string accepted;
  };
  const Case cases[] = {
      {0, "abcdefghijklmnopqrstuvwxyz"}, {1, "23456789"}, {2, "abcdegjlmoqtuz"}, {3, ""}, {0xFFFFFFFF, ""},
  };
  for (const Case& c : cases) {
    std::string got;
    // Trying each byte value also catches keys accepted by mistake, such as capitals.
    for (int key = 0; key < 256; ++key) {
      if (Layout::accepts_key(c.layout, static_cast<std::uint8_t>(key)))
        got.push_back(static_cast<char>(key));
    }
    EXPECT_EQ(got, c.accepted) << "layout " << c.layout;
  }
}

TEST(QueryObservation, ConsumedEncodedFollowsRecordedBoundariesThenTheWhole) {
  // Count 2 reads recorded boundary 3; counts 3 and 4 have none and give the whole, 7; 5 exceeds
  // the 4 keys.
  const QueryObservation observation{4, {0, 2, 3}, 7};
  EXPECT_EQ(observation.consumed_encoded(0), 0u);
  EXPECT_EQ(observation.consumed_encoded(2), 3u);
  EXPECT_EQ(observation.consumed_encoded(3), 7u);
  EXPECT_EQ(observation.consumed_encoded(4), 7u);
  EXPECT_EQ(observation.consumed_encoded(5), std::nullopt);
}

}  // namespace
}  // namespace ime::query_observation
