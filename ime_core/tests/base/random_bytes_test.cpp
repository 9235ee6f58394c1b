#include "base/random_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace ime {
namespace {

TEST(RandomBytes, FillsAndWritesHex) {
  std::array<std::uint8_t, 4096> bytes{};
  ASSERT_TRUE(fill_random(bytes).ok());
  // 4096 zero bytes from the random source would be a broken source.
  EXPECT_NE(std::set<std::uint8_t>(bytes.begin(), bytes.end()).size(), 1u);
  EXPECT_TRUE(fill_random({}).ok());

  const auto hex = random_hex(16);
  ASSERT_TRUE(hex.ok());
  EXPECT_EQ(hex->size(), 32u);
  EXPECT_EQ(hex->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*hex, random_hex(16).value());
}

}  // namespace
}  // namespace ime
