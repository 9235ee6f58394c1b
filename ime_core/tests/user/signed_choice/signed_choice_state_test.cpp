/*
 * Builds states from writer records and checks the weights they derive, the records they refuse
 * and the way two states merge. Valid states come from record() and state_of(), while the refusal
 * test calls from_records itself, because state_of throws on a bad record. The merge tests compare
 * the state with a copy taken beforehand, so a refused merge has to leave the earlier value whole.
 * Doubles are compared without tolerance because contributions are added up exactly.
 */
#include "user/signed_choice/signed_choice_state.h"

#include <limits>

#include <gtest/gtest.h>

#include "signed_choice_test_support.h"

namespace ime::signed_choice {
namespace {

using testing::kA;
using testing::kB;
using testing::record;
using testing::state_of;

// The weight of "a" adds both writers, 1.5 + 0.5 = 2.0. "b" occurs only as the second text of a
// pair, so it is a target but not a word, and "x" occurs only as the first text, so it is not a
// target. Absent features read as 0.0 instead of failing.
TEST(SignedChoiceState, DerivesWeightsPairsAndTargetsFromAllWriters) {
  const auto state = state_of({record("w1", 1, {{kA, 1.5}, {Feature::pair("x", "b"), 0.25}}),
                               record("w2", 2, {{kA, 0.5}, {Feature::pair("x", "c"), -1.0}})});
  EXPECT_EQ(state.get(kA), 2.0);
  EXPECT_EQ(state.get(Feature::pair("x", "b")), 0.25);
  EXPECT_EQ(state.get(Feature::pair("x", "z")), 0.0);
  EXPECT_EQ(state.word("missing"), 0.0);
  EXPECT_TRUE(state.contains_word("a"));
  EXPECT_FALSE(state.contains_word("b"));
  EXPECT_TRUE(state.contains_target("b"));
  EXPECT_TRUE(state.contains_target("c"));
  EXPECT_FALSE(state.contains_target("x"));
  // Words are counted first and pairs second: one word "a", and the two pairs that start with "x".
  EXPECT_EQ(state.parameter_counts(), (std::pair<std::size_t, std::size_t>{1, 2}));
  using Entries = std::vector<SignedChoiceState::Entry>;
  EXPECT_EQ(state.pair_entries("x"), (Entries{{"b", 0.25}, {"c", -1.0}}));
  EXPECT_EQ(state.pair_entries(std::nullopt), Entries{});
  EXPECT_EQ(state.pair_entries("nothing"), Entries{});
  // Support joins the word weights with the pairs of the given context, so "a" is listed although
  // it has no pair with "x".
  EXPECT_EQ(state.support("x"), (Entries{{"a", 2.0}, {"b", 0.25}, {"c", -1.0}}));
  EXPECT_EQ(*state.delta("x", "b"), 0.25);
  EXPECT_EQ(*state.delta(std::nullopt, "a"), 2.0);
  // The weight passed in is used as the word part and the stored pair weight is added to it: 3.0 +
  // (-1.0) = 2.0.
  EXPECT_EQ(*state.delta_with_word_weight("x", "c", 3.0), 2.0);
}

// A total of exactly zero is removed, not stored as 0.0, so its text also stops being a word or a
// target. This relies on exact sums, where 0.1 and -0.1 from different writers leave no residue.
TEST(SignedChoiceState, ContributionsThatCancelLeaveNothing) {
  const auto state = state_of({record("w1", 1, {{kA, 0.1}, {Feature::pair("p", "q"), 3.0}}),
                               record("w2", 1, {{kA, -0.1}, {Feature::pair("p", "q"), -3.0}})});
  EXPECT_EQ(state.get(kA), 0.0);
  EXPECT_TRUE(state.totals().empty());
  EXPECT_TRUE(state.words().empty());
  EXPECT_TRUE(state.pairs().empty());
  EXPECT_FALSE(state.contains_target("a"));
  EXPECT_FALSE(state.contains_target("q"));
  EXPECT_EQ(state.parameter_counts(), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(*state.delta("p", "q"), 0.0);
}

TEST(SignedChoiceState, RefusesBadRecordsWithTheirMessages) {
  const double big = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    std::vector<ActorRecord> records;
    std::string message;
  };
  // Built by hand because record() takes doubles. At revision 1 the bound itself, 2^2099, is
  // already refused, and the value one below it is accepted at the end of this test.
  ActorRecord at_bound{"w", 1, {{kA, Dyadic(mpz_class(1) << 2099)}}};
  const Case cases[] = {
      {"duplicate writer",
       {record("w", 1, {{kA, 1.0}}), record("w", 1, {{kA, 1.0}})},
       "duplicate signed writer: w"},
      {"revision zero", {record("w", 0, {{kA, 1.0}})}, "signed writer revision must be positive"},
      {"zero contribution",
       {record("w", 1, {{kA, 0.0}})},
       "zero contributions must be omitted from sparse rows"},
      {"empty writer", {record("", 1, {})}, "signed writer identity must be nonempty and contain no NUL"},
      {"NUL writer",
       {record(std::string("a\0b", 3), 1, {})},
       "signed writer identity must be nonempty and contain no NUL"},
      {"empty word",
       {record("w", 1, {{Feature::word(""), 1.0}})},
       "signed feature must contain nonempty text without NUL"},
      {"NUL in pair",
       {record("w", 1, {{Feature::pair("a", std::string("\0", 1)), 1.0}})},
       "signed feature must contain nonempty text without NUL"},
      {"contribution at its bound",
       {at_bound},
       "exact contribution exceeds the bound implied by its revision"},
      {"total beyond binary64",
       {record("w1", 1, {{kA, big}}), record("w2", 1, {{kA, big}})},
       "signed parameter is not finite binary64"},
      {"word plus pair beyond binary64",
       {record("w", 1, {{kB, big}, {Feature::pair("a", "b"), big}})},
       "signed parameter is not finite binary64"},
      {"bad record before duplicate",
       {record("w", 1, {}), record("w", 0, {})},
       "signed writer revision must be positive"},
  };
  // Two cases overflow only in combination: two writers whose sum for "a" passes the largest
  // double, and a word "b" that is finite until the pair ending in "b" is added to it. The last
  // case breaks two rules at once and shows that the revision error is reported ahead of the
  // duplicate writer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto state = SignedChoiceState::from_records(c.records);
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(state.error().message(), c.message);
  }
  ActorRecord below_bound{"w", 1, {{kA, Dyadic(mpz_class((mpz_class(1) << 2099) - 1))}}};
  EXPECT_TRUE(below_bound.validate().ok());
  // No records at all is valid input and gives an empty state.
  EXPECT_TRUE(SignedChoiceState::from_records({}).ok());
}

// The infinite word weight comes from the caller, not from a record, so the sum has to be checked
// at query time as well as on construction.
TEST(SignedChoiceState, DeltaFailsWhenWordAndPairWeightsOverflow) {
  const auto state = state_of({record("w", 1, {{kA, 1.0}})});
  const auto delta = state.delta_with_word_weight(std::nullopt, "a", std::numeric_limits<double>::infinity());
  ASSERT_FALSE(delta.ok());
  EXPECT_EQ(delta.error().message(), "signed parameter is not finite binary64");
  EXPECT_EQ(*SignedChoiceState().delta("a", "b"), 0.0);
}

// Texts compare as unsigned bytes: "B" (0x42) comes before "a" (0x61), and the text starting with
// 0xc3 comes after "b". The pair is last although its first text "A" has the lowest byte of all.
TEST(SignedChoiceState, OrdersWordsBeforePairsAndTextsByBytes) {
  const auto state = state_of({record("w", 1,
                                      {{Feature::pair("A", "b"), 1.0},
                                       {Feature::word("b"), 1.0},
                                       {Feature::word("ab"), 1.0},
                                       {Feature::word("a"), 1.0},
                                       {Feature::word("B"), 1.0},
                                       {Feature::word("\xc3\xa9"), 1.0}})});
  std::vector<Feature> order;
  for (const auto& [feature, total] : state.totals()) order.push_back(feature);
  const std::vector<Feature> expected = {Feature::word("B"),        Feature::word("a"),
                                         Feature::word("ab"),       Feature::word("b"),
                                         Feature::word("\xc3\xa9"), Feature::pair("A", "b")};
  EXPECT_EQ(order, expected);
}

// A newer record replaces the writer's older one and is not added to it. "w1" keeps revision 2
// with 1.0 and "w3" adds 1.0, so "a" is 2.0; "w2" moves to revision 3, so "b" is 4.0 and not 5.0.
TEST(SignedChoiceState, MergeKeepsTheHigherRevisionPerWriter) {
  auto state = state_of({record("w1", 2, {{kA, 1.0}}), record("w2", 1, {{kB, 1.0}})});
  const auto other =
      state_of({record("w1", 1, {{kA, 5.0}}), record("w2", 3, {{kB, 4.0}}), record("w3", 1, {{kA, 1.0}})});
  const auto changed = state.merge_records(other);
  ASSERT_TRUE(changed.ok());
  EXPECT_TRUE(*changed);
  EXPECT_EQ(state.get(kA), 2.0);
  EXPECT_EQ(state.get(kB), 4.0);
  EXPECT_EQ(state.actors().at("w1").revision, 2u);
  // The totals after a merge must equal those derived afresh from the merged records.
  EXPECT_EQ(state, *SignedChoiceState::rebuild(state.actors()));

  const auto before = state;
  // Merging equal or older records succeeds but reports false, meaning nothing changed.
  EXPECT_FALSE(*state.merge_records(before));
  EXPECT_FALSE(*state.merge_records(state_of({record("w1", 1, {{kA, 9.0}})})));
  EXPECT_EQ(state, before);
}

// The same writer and revision with different contents is a fork. "w0" is new and sorts before
// "w1", so a merge that applied writers one by one would already have added it when the fork is
// found.
TEST(SignedChoiceState, MergeRefusesAForkAndChangesNothing) {
  auto state = state_of({record("w1", 3, {{kA, 1.0}}), record("w2", 1, {{kB, 1.0}})});
  const auto before = state;
  const auto fork =
      state.merge_records(state_of({record("w0", 1, {{kA, 2.0}}), record("w1", 3, {{kA, 2.0}})}));
  ASSERT_FALSE(fork.ok());
  EXPECT_EQ(fork.error().message(), "signed writer fork at w1 revision 3");
  EXPECT_EQ(state, before);
}

// Both states are valid alone, and the overflow appears only in the combined total for "a".
TEST(SignedChoiceState, MergeThatOverflowsChangesNothing) {
  const double big = std::numeric_limits<double>::max();
  auto state = state_of({record("w1", 1, {{kA, big}})});
  const auto before = state;
  const auto merged = state.merge_records(state_of({record("w2", 1, {{kA, big}})}));
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error().message(), "signed parameter is not finite binary64");
  EXPECT_EQ(state, before);
}

}  // namespace
}  // namespace ime::signed_choice
