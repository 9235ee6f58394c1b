/*
 * Checks how a stamp ties an engine to its owner: the values it takes from the engine and from the
 * caller, its equality over five fields, and the nonces that tell owners apart. The first test
 * stamps one engine twice, before and after a user model is attached, because that changes where
 * the choice revision is read from. No test needs state left by another.
 */
#include "owner/engine_owner/engine_stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/engine/engine_fixture.h"

namespace ime::engine_owner {
namespace {

TEST(EngineStamp, RecordsTheOwnerAndTheEngineConfiguration) {
  testing::LanguageFolder folder;
  engine::Engine engine = folder.shell("latin", {{"word", 1}});
  engine.set_recall_flags(0x2A5);
  engine.runtime_mut().choice.model_revision = 4;

  const std::string nonce = "00112233445566778899aabbccddeeff";
  const EngineStamp stamp = make_engine_stamp(engine, nonce, "reader:" + nonce, 9);
  EXPECT_EQ(stamp.identity, nonce + ":reader:" + nonce) << "a reader's identity holds its nonce twice";
  EXPECT_EQ(stamp.format, 1u);
  EXPECT_EQ(stamp.choice_revision, 4u) << "the runtime's choice model without a user model";
  EXPECT_EQ(stamp.generation, 9u);
  EXPECT_EQ(stamp.recall_flags, 0x2A5u);

  // The runtime's revision stays at 4 while the user model gets 17, so the second stamp shows
  // which one takes precedence.
  auto user = user_model::UserModel::create("latin", std::nullopt, std::nullopt, false, false);
  ASSERT_TRUE(user.ok());
  user->choice_mut().model_revision = 17;
  engine.set_user(*user);
  EXPECT_EQ(make_engine_stamp(engine, nonce, "writer", 9).choice_revision, 17u)
      << "the user model's when attached";
}

TEST(EngineStamp, EqualOnlyWhenEveryFieldIs) {
  // Each variant below differs from this base in a single field, so a comparison that skipped a
  // field would let one of them pass as equal.
  const EngineStamp base{"n:writer", 1, 1, 2, 3};
  for (const EngineStamp& other : {EngineStamp{"m:writer", 1, 1, 2, 3}, EngineStamp{"n:writer", 2, 1, 2, 3},
                                   EngineStamp{"n:writer", 1, 0, 2, 3}, EngineStamp{"n:writer", 1, 1, 0, 3},
                                   EngineStamp{"n:writer", 1, 1, 2, 1}})
    EXPECT_NE(base, other) << other.identity;
  EXPECT_EQ(base, (EngineStamp{"n:writer", 1, 1, 2, 3}));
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
  // The set drops duplicates, so a size of 64 means no nonce was drawn twice.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace ime::engine_owner
