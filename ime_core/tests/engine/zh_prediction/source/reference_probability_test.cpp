/*
 * Checks existing_q, which gives the probability of a lexicon word after a context of up to two
 * words, as a plain double. The first test compares it with hand-worked fractions for contexts
 * with and without rows; the second covers the errors. Both watch reference_calls, which grows
 * only when a probability is given.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "base/query_token.h"
#include "engine/zh_prediction/source/factor_fixture.h"

namespace ime::zh_prediction::source::testing {
namespace {

class ReferenceProbabilityTest : public FactorTest {};

// Positions in the fixture's lexicon, since a target is named by its index and not by a WordId.
constexpr std::uint32_t kNihaoIndex = 6;
constexpr std::uint32_t kNiIndex = 4;

TEST_F(ReferenceProbabilityTest, GivesTheEnginesOwnProbability) {
  struct Case {
    const char* name;
    Context context;
    std::uint32_t target;
    double expected;
  };
  // An external word two back adds nothing: the result is the same 11/30 as with no word there.
  const Case cases[] = {
      // 1/4 + 1/2 × 7/30.
      {"after a word with a row", {std::nullopt, kNi}, kNihaoIndex, 11.0 / 30},
      {"after both words", {kZhong, kNi}, kNihaoIndex, 41.0 / 60},
      // The lexicon has no row for a word it does not know: the unigram
      // value 7/30 passes through.
      {"after an external word", {std::nullopt, kPengyou}, kNihaoIndex, 7.0 / 30},
      {"after an unknown token", {std::nullopt, WordId::no_context()}, kNihaoIndex, 7.0 / 30},
      {"an external word two back", {kPengyou, kNi}, kNihaoIndex, 11.0 / 30},
      // The sentence start's row at half weight: 1/2 × 1 + 1/2 × 6/30, and
      // 1/2 × 7/30 for a word it does not hold.
      {"after the sentence start", {std::nullopt, WordId::sentence_start()}, kNiIndex, 3.0 / 5},
      {"unobserved after the sentence start",
       {std::nullopt, WordId::sentence_start()},
       kNihaoIndex,
       7.0 / 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<double> probability = source->existing_q(c.context, c.target, nullptr);
    ASSERT_TRUE(probability.ok()) << probability.error().message;
    EXPECT_DOUBLE_EQ(*probability, c.expected);
  }
  // All cases share one Source, so the counter has added up over them.
  EXPECT_EQ(source->stats().reference_calls, std::size(cases));

  // The next query starts with no rows of its own and counts afresh.
  source->reset_query();
  EXPECT_EQ(source->stats().reference_calls, 0u);
  // The answer must not depend on what earlier queries loaded.
  EXPECT_DOUBLE_EQ(source->existing_q({kZhong, kNi}, kNihaoIndex, nullptr).value(), 41.0 / 60);
}

TEST_F(ReferenceProbabilityTest, RefusesWhatItCannotName) {
  ImeQueryToken token;
  token.cancel();
  struct Case {
    const char* name;
    Context context;
    std::uint32_t target;
    const ImeQueryToken* token;
    const char* error;
  };
  // The context is resolved before the target is checked: target 9 is invalid as well in the
  // second case, but the external word's error is the one reported.
  const Case cases[] = {
      {"target past the vocabulary", {std::nullopt, kNi}, 9, nullptr, "q requires a static target word ID"},
      {"context word past the external words",
       {std::nullopt, WordId::external(1)},
       9,
       nullptr,
       "invalid_external_word_id"},
      {"context word past the vocabulary", {WordId::lexicon(9), kNi}, 0, nullptr, "invalid_target_word_id"},
      {"cancelled", {std::nullopt, kNi}, 0, &token, "cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<double> probability = source->existing_q(c.context, c.target, c.token);
    ASSERT_FALSE(probability.ok());
    EXPECT_EQ(probability.error().message, c.error);
  }
  // Refused and cancelled calls are not counted.
  EXPECT_EQ(source->stats().reference_calls, 0u);
}

}  // namespace
}  // namespace ime::zh_prediction::source::testing
