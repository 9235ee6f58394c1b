#include "kit/byte_lookup.h"

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nuvesk::ocr::fastdeploy {
namespace {

std::string WayName(const ::testing::TestParamInfo<ByteLookupWay>& info) {
  switch (info.param) {
    case ByteLookupWay::kPermutes64:
      return "Permutes64";
    case ByteLookupWay::kShuffles32:
      return "Shuffles32";
    case ByteLookupWay::kOneByOne:
      return "OneByOne";
  }
  return "Unknown";
}

class ByteLookupWays : public ::testing::TestWithParam<ByteLookupWay> {
 protected:
  void SetUp() override {
    if (!ByteLookupWayAvailable(GetParam())) GTEST_SKIP() << "this processor lacks the instructions";
  }
};

// Every byte value, in whole blocks of 32 and 64 bytes and in the tails after
// them, maps to its own table entry, and nothing past the end is written.
TEST_P(ByteLookupWays, MapsEveryByteAtEveryLength) {
  ByteTable table;
  std::mt19937 random(7);
  for (auto& entry : table) entry = static_cast<std::uint8_t>(random());
  for (const std::size_t length : {0, 1, 31, 32, 33, 63, 64, 65, 127, 128, 200, 256, 1000}) {
    std::vector<std::uint8_t> in(length);
    for (std::size_t i = 0; i < length; ++i) in[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::vector<std::uint8_t> out(length + 64, 0xA5);
    LookUpBytesWay(GetParam(), in, std::span(out).first(length), table);
    for (std::size_t i = 0; i < length; ++i)
      ASSERT_EQ(out[i], table[in[i]]) << "length " << length << " at " << i;
    for (std::size_t i = length; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "written past " << length;
  }
}

// Tables whose entries sit on the edges of the sixteenths and of the top
// bit, against the look-up one byte at a time.
TEST_P(ByteLookupWays, AgreesWithOneByOne) {
  std::vector<std::uint8_t> in(4099);
  std::mt19937 random(3);
  for (auto& byte : in) byte = static_cast<std::uint8_t>(random());
  ByteTable reversed;
  std::iota(reversed.rbegin(), reversed.rend(), std::uint8_t{0});
  ByteTable edges;
  for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = (i % 16 == 0 || i % 16 == 15) ? 0x80 : 0x7F;
  for (const ByteTable& table : {reversed, edges}) {
    std::vector<std::uint8_t> fast(in.size()), slow(in.size());
    LookUpBytesWay(GetParam(), in, fast, table);
    LookUpBytesWay(ByteLookupWay::kOneByOne, in, slow, table);
    EXPECT_EQ(fast, slow);
  }
}

INSTANTIATE_TEST_SUITE_P(, ByteLookupWays,
                         ::testing::Values(ByteLookupWay::kPermutes64, ByteLookupWay::kShuffles32,
                                           ByteLookupWay::kOneByOne),
                         WayName);

// The look-up the operator calls takes a way the processor has.
TEST(ByteLookup, TakesAnAvailableWay) {
  ByteTable table;
  std::iota(table.begin(), table.end(), std::uint8_t{1});
  std::vector<std::uint8_t> in(100);
  std::iota(in.begin(), in.end(), std::uint8_t{150});
  std::vector<std::uint8_t> out(in.size());
  LookUpBytes(in, out, table);
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], table[in[i]]);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy
