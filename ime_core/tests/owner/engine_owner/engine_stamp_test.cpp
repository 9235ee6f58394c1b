#include "owner/engine_owner/engine_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace ime::engine_owner {
namespace {

TEST(EngineStamp, IdentityIsTheNonceThenTheAuthority) {
  const std::string nonce = "00112233445566778899aabbccddeeff";
  const EngineStamp stamp = EngineStamp::make(nonce, "reader:" + nonce, 4, 9, 0x3ff);
  EXPECT_EQ(stamp.identity, nonce + ":reader:" + nonce) << "a reader's identity holds its nonce twice";
  EXPECT_EQ(stamp.format, 1u);
  EXPECT_EQ(stamp.choice_revision, 4u);
  EXPECT_EQ(stamp.generation, 9u);
  EXPECT_EQ(stamp.recall_flags, 0x3ffu);
}

TEST(EngineStamp, EqualOnlyWhenEveryFieldIs) {
  const EngineStamp base = EngineStamp::make("n", "writer", 1, 2, 3);
  EXPECT_EQ(base, EngineStamp::make("n", "writer", 1, 2, 3));
  EXPECT_NE(base, EngineStamp::make("m", "writer", 1, 2, 3));
  EXPECT_NE(base, EngineStamp::make("n", "writer", 0, 2, 3));
  EXPECT_NE(base, EngineStamp::make("n", "writer", 1, 0, 3));
  EXPECT_NE(base, EngineStamp::make("n", "writer", 1, 2, 1));
  EngineStamp other_format = base;
  other_format.format = 2;
  EXPECT_NE(base, other_format);
}

TEST(EngineStamp, EveryOwnerDrawsItsOwnNonce) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const auto nonce = owner_nonce();
    ASSERT_TRUE(nonce.ok()) << nonce.error().message;
    ASSERT_EQ(nonce->size(), 32u);
    EXPECT_TRUE(std::all_of(nonce->begin(), nonce->end(),
                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
    seen.insert(*nonce);
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace ime::engine_owner
