#include "kit/byte_lookup.h"

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace nuvesk::ocr::fastdeploy {
namespace {

// Every byte value, in whole 64-byte blocks and in the tails after them,
// maps to its own table entry, and nothing past the end is written.
TEST(ByteLookup, MapsEveryByteAtEveryLength) {
  ByteTable table;
  std::mt19937 random(7);
  for (auto& entry : table) entry = static_cast<std::uint8_t>(random());
  for (const std::size_t length : {0, 1, 63, 64, 65, 127, 128, 200, 256, 1000}) {
    std::vector<std::uint8_t> in(length);
    for (std::size_t i = 0; i < length; ++i) in[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::vector<std::uint8_t> out(length + 64, 0xA5);
    LookUpBytes(in, std::span(out).first(length), table);
    for (std::size_t i = 0; i < length; ++i) ASSERT_EQ(out[i], table[in[i]]) << "length " << length << " at " << i;
    for (std::size_t i = length; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "written past " << length;
  }
}

TEST(ByteLookup, FastPathAgreesWithOneByOne) {
  ByteTable table;
  std::iota(table.rbegin(), table.rend(), std::uint8_t{0});
  std::vector<std::uint8_t> in(4099);
  std::mt19937 random(3);
  for (auto& byte : in) byte = static_cast<std::uint8_t>(random());
  std::vector<std::uint8_t> fast(in.size()), slow(in.size());
  LookUpBytes(in, fast, table);
  LookUpBytesOneByOne(in, slow, table);
  EXPECT_EQ(fast, slow);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy
