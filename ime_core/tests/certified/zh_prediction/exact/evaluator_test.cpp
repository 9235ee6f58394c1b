/*
 * Checks the exact evaluator, which multiplies character probabilities into word probabilities and
 * ranks words by what they add to a list of accepted texts. A fake character source with fixed
 * fractions records each question, so the tests can tell computed prefixes from stored ones. Ranks
 * are built from the stored probabilities and compared by gain, utility, probability and finally
 * text. Further tests cover failures, budgets and cancellation, none of which may leave an
 * unfinished result behind. The last one replaces the fake with the prediction kernel and compares
 * the evaluator with direct kernel answers.
 */
#include "certified/zh_prediction/exact/evaluator.h"

#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "certified/zh_prediction/kernel/exact_point.h"
#include "certified/zh_prediction/kernel/fake_source.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/numeric/rational_printer.h"
#include "text/utf8.h"

namespace ime::zh_prediction::exact {
namespace {

using kernel::Host;
using numeric::Arithmetic;
using numeric::ExactStats;
using numeric::Rational;

Host host(std::string_view text) { return *Host::from_text(text, false); }

// Uses statistics of its own, so building an expected value does not disturb the operation and
// cache counters that the tests inspect.
Rational fraction(std::uint64_t numerator, std::uint64_t denominator) {
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  return *Rational::ratio(numerator, denominator, arithmetic);
}

// "n/d" or "n".
Rational fraction(std::string_view text) {
  const std::size_t slash = text.find('/');
  const auto number = [](std::string_view digits) { return std::stoull(std::string(digits)); };
  if (slash == std::string_view::npos) return fraction(number(text), 1);
  return fraction(number(text.substr(0, slash)), number(text.substr(slash + 1)));
}

// Each character has a fixed probability whatever precedes it, so every
// word's probability is a product that can be checked by hand:
// 中 1/2, 国 1/3, 人 1/4, 民 1/5, 𠅤 1/7, 华 1/2, anything else 1/11.
class FakeCharacters final : public CharacterSource {
 public:
  std::map<char32_t, std::pair<std::uint64_t, std::uint64_t>> table = {
      {U'中', {1, 2}}, {U'国', {1, 3}}, {U'人', {1, 4}}, {U'民', {1, 5}}, {U'𠅤', {1, 7}}, {U'华', {1, 2}}};
  // Every question asked: the host text followed by the character.
  std::vector<std::string> asked;
  // Fails the question about this character with this text.
  std::optional<std::pair<char32_t, std::string>> failure;
  // Sets this token while answering the question with this number (from 1).
  ImeQueryToken* cancel = nullptr;
  // The question is recorded before the comparison, so the count is at least 1 and the default of
  // 0 never matches.
  std::size_t cancel_on = 0;

  // The question is recorded before anything can fail, so asked also counts failed and cancelled
  // ones. A cancelling question sets the token first and then builds its fraction under it, just
  // as if the token had been set in the middle of a computation.
  Result<Rational> exact_character(const Host& h, char32_t character, kernel::QCache&,
                                   Arithmetic& arithmetic) override {
    std::string question = h.text();
    utf8::append(question, character);
    asked.push_back(std::move(question));
    if (failure && failure->first == character) return fail(failure->second);
    if (cancel != nullptr && asked.size() == cancel_on) cancel->cancel();
    const auto listed = table.find(character);
    const auto [numerator, denominator] =
        listed == table.end() ? std::pair<std::uint64_t, std::uint64_t>{1, 11} : listed->second;
    return Rational::ratio(numerator, denominator, arithmetic);
  }
};

// The evaluator and the counters live for one whole test, so later calls in it see the prefixes
// stored by earlier ones. Both helpers use the same host text, which keeps those stored values
// applicable.
class EvaluatorTest : public ::testing::Test {
 protected:
  Result<Rational> probability(std::string_view word) {
    return evaluator.probability(characters, host("我们"), word, arithmetic);
  }
  Result<Rank> rank(std::string_view word, const std::vector<std::string>& accepted) {
    return evaluator.rank(characters, host("我们"), word, accepted, arithmetic);
  }

  FakeCharacters characters;
  Evaluator evaluator;
  ExactStats stats;
  Arithmetic arithmetic{stats, nullptr};
};

TEST_F(EvaluatorTest, AWordsProbabilityIsTheProductOfItsCharactersAfterTheHostAndTheCharactersBefore) {
  // 1/2 × 1/3 × 1/4 = 1/24, with one question per character, each asked after the host and the
  // characters already taken.
  EXPECT_EQ(*probability("中国人"), fraction(1, 24));
  EXPECT_EQ(characters.asked, (std::vector<std::string>{"我们中", "我们中国", "我们中国人"}));
  // Every prefix is kept on the way.
  ASSERT_NE(evaluator.stored_probability("中"), nullptr);
  EXPECT_EQ(*evaluator.stored_probability("中"), fraction(1, 2));
  EXPECT_EQ(*evaluator.stored_probability("中国"), fraction(1, 6));
  // Three entries for three characters: the word and each of its proper prefixes. Nothing was
  // stored before, so there are no hits.
  EXPECT_EQ(stats.prefix_cache_entries, 3u);
  EXPECT_EQ(stats.prefix_cache_hits, 0u);
}

TEST_F(EvaluatorTest, TheEmptyWordIsCertainAndNotStored) {
  // An empty product is one. No character is asked for, and no entry is made for the empty prefix.
  EXPECT_EQ(*probability(""), Rational::one());
  EXPECT_TRUE(characters.asked.empty());
  EXPECT_EQ(evaluator.stored_probability(""), nullptr);
  EXPECT_EQ(stats.prefix_cache_entries, 0u);
}

TEST_F(EvaluatorTest, AnExtensionComputesOnlyItsNewCharactersAndARepeatNothing) {
  ASSERT_TRUE(probability("中国"));
  ASSERT_EQ(characters.asked.size(), 2u);
  // Continues from the stored 1/6: 1/6 × 1/4 × 1/5 = 1/120. The first call asked two questions and
  // this one adds only the two for 人 and 民.
  EXPECT_EQ(*probability("中国人民"), fraction(1, 120));
  EXPECT_EQ(characters.asked, (std::vector<std::string>{"我们中", "我们中国", "我们中国人", "我们中国人民"}));
  EXPECT_EQ(stats.prefix_cache_hits, 2u);  // 中 and 中国 reused
  EXPECT_EQ(stats.prefix_cache_entries, 4u);

  // A word that is stored whole counts as one hit, not one per character: these two calls raise
  // the hits from 2 to 4 although the first word has four characters.
  EXPECT_EQ(*probability("中国人民"), fraction(1, 120));
  EXPECT_EQ(*probability("中"), fraction(1, 2));
  EXPECT_EQ(characters.asked.size(), 4u);
  EXPECT_EQ(stats.prefix_cache_hits, 4u);
  EXPECT_EQ(stats.prefix_cache_entries, 4u);
}

// Utility is the probability times the number of characters. Gain takes the probability, subtracts
// that of each accepted text that starts with the word and is not covered by a shorter such text,
// and multiplies by the characters beyond the longest accepted beginning, m. For 中国 with 中 and 中国人
// accepted this is (1/6 − 1/24) × (2 − 1) = 1/8.
TEST_F(EvaluatorTest, RanksAreCheckedByHand) {
  struct Case {
    const char* name;
    std::string word;
    std::vector<std::string> accepted;
    const char* gain;
    const char* utility;
    const char* probability;
  };
  // P(中国) = 1/6, P(中国人) = 1/24, P(中国人民) = 1/120, P(𠅤中) = 1/14.
  const std::vector<Case> cases = {
      {"nothing accepted: gain is utility", "中国", {}, "1/3", "1/3", "1/6"},
      {"unrelated texts change nothing", "中国", {"国", "中华", "人中国"}, "1/3", "1/3", "1/6"},
      // m = 1 for 中; 中国人 takes its mass out.
      {"a shorter and a longer accepted text", "中国", {"中", "中国人"}, "1/8", "1/3", "1/6"},
      // 中国人民 lies inside 中国人 and is not subtracted again.
      {"only the shortest extension counts", "中国", {"中国人", "中国人民"}, "1/4", "1/3", "1/6"},
      {"the order of the list does not matter", "中国", {"中国人民", "中国人"}, "1/4", "1/3", "1/6"},
      {"an accepted word gains nothing", "中国", {"中国"}, "0", "1/3", "1/6"},
      {"the longest accepted beginning counts", "中国人", {"中", "中国"}, "1/24", "1/8", "1/24"},
      // Equal texts do not hide each other: both are subtracted.
      {"a repeated extension is subtracted twice", "中国", {"中国人", "中国人"}, "1/6", "1/3", "1/6"},
      // Two characters, one of them four bytes long: counts are characters.
      {"astral characters count once", "𠅤中", {"𠅤"}, "1/14", "1/7", "1/14"},
      {"astral characters without accepted texts", "𠅤中", {}, "1/7", "1/7", "1/14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new evaluator for each case keeps ranks and probabilities from an earlier case from
    // answering this one.
    Evaluator fresh;
    const auto rank = fresh.rank(characters, host("我们"), c.word, c.accepted, arithmetic);
    ASSERT_TRUE(rank) << rank.error().message;
    EXPECT_EQ(rank->gain, fraction(c.gain));
    EXPECT_EQ(rank->utility, fraction(c.utility));
    EXPECT_EQ(rank->probability, fraction(c.probability));
  }
}

TEST_F(EvaluatorTest, RankingComputesTheProbabilitiesOfTheWordsExtensionsOnly) {
  // The longer extension is listed before the shorter one that covers it, and both end up stored.
  // 人 does not start with 中国, so its probability is never needed.
  ASSERT_TRUE(rank("中国", {"中", "人", "中国人民", "中国人"}));
  EXPECT_NE(evaluator.stored_probability("中国人民"), nullptr);
  EXPECT_NE(evaluator.stored_probability("中国人"), nullptr);
  EXPECT_EQ(evaluator.stored_probability("人"), nullptr);
}

TEST_F(EvaluatorTest, AWordAcceptedTwiceHasNegativeMarginalMass) {
  // Equal texts do not cover each other, so the word's own 1/6 is subtracted twice and leaves
  // −1/6. This is reported as an error instead of being returned as a negative gain.
  EXPECT_EQ(rank("中国", {"中国", "中国"}).error().message, "negative_exact_marginal_mass");
}

TEST_F(EvaluatorTest, RanksAreKeptForTheSameAcceptedTexts) {
  const std::vector<std::string> one = {"中国人"};
  const auto first = rank("中国", one);
  ASSERT_TRUE(first);
  // Both counters are noted after the first ranking, so that any lookup or arithmetic done by the
  // repeated call would show.
  const std::uint64_t hits = stats.prefix_cache_hits;
  const std::uint64_t ops = stats.arithmetic_ops;
  EXPECT_EQ(*rank("中国", one), *first);
  // Served from the kept ranks: not even the stored probabilities were read.
  EXPECT_EQ(stats.prefix_cache_hits, hits);
  EXPECT_EQ(stats.arithmetic_ops, ops);

  // One more accepted text: ranked again, from stored probabilities.
  const auto second = rank("中国", {"中国人", "中国华"});
  ASSERT_TRUE(second);
  EXPECT_GT(stats.prefix_cache_hits, hits);
  EXPECT_EQ(second->gain, fraction(1, 12));  // (1/6 − 1/24 − 1/12) × 2
  EXPECT_EQ(characters.asked.size(), 4u);    // 中, 国, 人, 华 after their prefixes

  // Another list of the same length must not be answered with kept ranks.
  const auto third = rank("中国", {"中国人", "中"});
  ASSERT_TRUE(third);
  // This list has two texts, like the one before, so a length check alone would wrongly return
  // 1/12. Here 中 is a beginning and 中国人 an extension: (1/6 − 1/24) × (2 − 1) = 1/8.
  EXPECT_EQ(third->gain, fraction(1, 8));
}

// This function only reads probabilities that the evaluator already holds and asks no character
// source. A missing value is therefore an error, and the message tells whether the word itself or
// one of its extensions is missing.
TEST_F(EvaluatorTest, RankingFromProbabilitiesNeedsThemComputedFirst) {
  EXPECT_EQ(rank_from_probabilities("中国", evaluator, {}, arithmetic).error().message,
            "missing_exact_candidate_probability");
  ASSERT_TRUE(probability("中国"));
  const std::vector<std::string> accepted = {"中国人"};
  EXPECT_EQ(rank_from_probabilities("中国", evaluator, accepted, arithmetic).error().message,
            "missing_exact_descendant_probability");
  // A longer extension hidden by a shorter one is not needed.
  ASSERT_TRUE(probability("中国人"));
  // 中国人民 has never been computed, but 中国人 covers it, so the ranking succeeds with (1/6 − 1/24) × 2
  // = 1/4.
  const std::vector<std::string> nested = {"中国人", "中国人民"};
  const auto rank = rank_from_probabilities("中国", evaluator, nested, arithmetic);
  ASSERT_TRUE(rank) << rank.error().message;
  EXPECT_EQ(rank->gain, fraction(1, 4));
}

TEST(RankCompare, GainThenUtilityThenProbabilityThenTheSmallerText) {
  // The keys are free numbers in hundredths and need not fit any real word. This lets a case make
  // one key decide while the later keys point the other way.
  const auto rank = [](std::uint64_t gain, std::uint64_t utility, std::uint64_t probability) {
    return Rank{fraction(gain, 100), fraction(utility, 100), fraction(probability, 100)};
  };
  struct Case {
    const char* name;
    Rank left;
    std::string left_text;
    Rank right;
    std::string right_text;
    std::strong_ordering order;
    DecidingKey key;
  };
  const std::vector<Case> cases = {
      {"gain first", rank(2, 1, 1), "中国", rank(1, 9, 9), "中", std::strong_ordering::greater,
       DecidingKey::kGain},
      {"utility next", rank(1, 1, 9), "中", rank(1, 2, 1), "中国", std::strong_ordering::less,
       DecidingKey::kUtility},
      {"probability last", rank(1, 2, 3), "中", rank(1, 2, 2), "中国", std::strong_ordering::greater,
       DecidingKey::kProbability},
      // 中 is E4 B8 AD, 华 is E5 8D 8E: the smaller bytes rank higher.
      {"smaller bytes first", rank(1, 2, 3), "华", rank(1, 2, 3), "中", std::strong_ordering::less,
       DecidingKey::kUnicodeSurface},
      {"smaller bytes first, reversed", rank(1, 2, 3), "中", rank(1, 2, 3), "华",
       std::strong_ordering::greater, DecidingKey::kUnicodeSurface},
      {"a prefix above its extension", rank(1, 2, 3), "中", rank(1, 2, 3), "中国",
       std::strong_ordering::greater, DecidingKey::kUnicodeSurface},
      // Bytes compare unsigned: a lead byte above 0x7F is larger than ASCII.
      {"bytes are unsigned", rank(1, 2, 3), "中", rank(1, 2, 3), "a", std::strong_ordering::less,
       DecidingKey::kUnicodeSurface},
      {"equal texts", rank(1, 2, 3), "中", rank(1, 2, 3), "中", std::strong_ordering::equal,
       DecidingKey::kUnicodeSurface},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExactStats stats;
    Arithmetic arithmetic(stats, nullptr);
    // The order is that of the left side relative to the right, so greater means the left one
    // ranks higher. Equal texts still report the text as the deciding key, since it is the last
    // one looked at.
    const auto decision = Rank::compare(c.left, c.left_text, c.right, c.right_text, arithmetic);
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->order, c.order);
    EXPECT_EQ(decision->key, c.key);
  }
}

// The comparison ranks both words against the same accepted texts, then returns the two texts and
// ranks in argument order along with the decision.
TEST_F(EvaluatorTest, ComparingRanksBothWordsAgainstTheAcceptedTexts) {
  // 中 and 华 have equal ranks: the smaller bytes (中) win.
  const auto tie = evaluator.compare(characters, host("我们"), "华", "中", {}, arithmetic);
  ASSERT_TRUE(tie);
  EXPECT_EQ(tie->order, std::strong_ordering::less);
  EXPECT_EQ(tie->deciding_key, DecidingKey::kUnicodeSurface);
  EXPECT_EQ(tie->left, "华");
  EXPECT_EQ(tie->right, "中");
  // For a one-character word with nothing accepted, the factor is 1, so gain, utility and
  // probability are all 1/2.
  EXPECT_EQ(tie->left_rank, (Rank{fraction(1, 2), fraction(1, 2), fraction(1, 2)}));
  EXPECT_EQ(tie->right_rank, tie->left_rank);

  // Accepting 中国 leaves 中 only (1/2 − 1/6) × 1 = 1/3, against 1/4 × 2 = 1/2 for 中华.
  const std::vector<std::string> accepted = {"中国"};
  const auto decided = evaluator.compare(characters, host("我们"), "中", "中华", accepted, arithmetic);
  ASSERT_TRUE(decided);
  EXPECT_EQ(decided->order, std::strong_ordering::less);
  EXPECT_EQ(decided->deciding_key, DecidingKey::kGain);
  EXPECT_EQ(decided->left_rank.gain, fraction(1, 3));
  EXPECT_EQ(decided->right_rank.gain, fraction(1, 2));
}

TEST_F(EvaluatorTest, AFailureIsPassedUpAndKeepsTheEarlierPrefixes) {
  // 中 and 国 are answered before 人 fails, so their prefixes stay usable while 中国人 gets no entry.
  // Ranking 中国 then fails as well, because its accepted extension needs 人, and the comparison
  // fails through its right-hand word.
  characters.failure = {U'人', "numerically_unproven: test"};
  EXPECT_EQ(probability("中国人民").error().message, "numerically_unproven: test");
  EXPECT_NE(evaluator.stored_probability("中国"), nullptr);
  EXPECT_EQ(evaluator.stored_probability("中国人"), nullptr);
  EXPECT_EQ(rank("中国", {"中国人"}).error().message, "numerically_unproven: test");
  EXPECT_EQ(evaluator.compare(characters, host("我们"), "中国", "中国人", {}, arithmetic).error().message,
            "numerically_unproven: test");
}

TEST_F(EvaluatorTest, ABudgetFailureIsPassedUp) {
  // The prefixes still fit this limit, since 6 takes three bits, so the failure arises while the
  // third character is multiplied in.
  stats.max_bits_limit = 4;
  // 1/24 already needs five bits.
  EXPECT_EQ(probability("中国人民").error().message, "budget_exceeded_exact_bits");
}

TEST(EvaluatorCancellation, ASetTokenStopsEvenAStoredWord) {
  FakeCharacters characters;
  Evaluator evaluator;
  ExactStats stats;
  Arithmetic open(stats, nullptr);
  // Stores the word under an arithmetic without a token, so the calls below could be answered from
  // the store if the token were not looked at first.
  ASSERT_TRUE(evaluator.probability(characters, host(""), "中国", open));
  ImeQueryToken token;
  token.cancel();
  Arithmetic cancelled(stats, &token);
  EXPECT_EQ(evaluator.probability(characters, host(""), "中国", cancelled).error().message, "cancelled");
  // Even the empty word, which needs no arithmetic, must report the cancellation.
  EXPECT_EQ(evaluator.probability(characters, host(""), "", cancelled).error().message, "cancelled");
  EXPECT_EQ(evaluator.rank(characters, host(""), "中国", {}, cancelled).error().message, "cancelled");
  EXPECT_EQ(evaluator.compare(characters, host(""), "中", "中国", {}, cancelled).error().message,
            "cancelled");
  // The two questions come from the first call. With no hits counted, the cancelled calls did not
  // get as far as reading the stored prefixes.
  EXPECT_EQ(characters.asked.size(), 2u);
  EXPECT_EQ(stats.prefix_cache_hits, 0u);
}

TEST(EvaluatorCancellation, ATokenSetWithinAWordKeepsOnlyThePrefixesFinishedBefore) {
  FakeCharacters characters;
  Evaluator evaluator;
  ExactStats stats;
  ImeQueryToken token;
  characters.cancel = &token;
  // The token is set during the question about 国. That question is already recorded, so two are
  // counted, but its result must not be stored and no third question may follow.
  characters.cancel_on = 2;
  Arithmetic arithmetic(stats, &token);
  EXPECT_EQ(evaluator.probability(characters, host(""), "中国人民", arithmetic).error().message, "cancelled");
  EXPECT_EQ(characters.asked.size(), 2u);
  // Nothing computed under the set token is kept.
  EXPECT_NE(evaluator.stored_probability("中"), nullptr);
  EXPECT_EQ(evaluator.stored_probability("中国"), nullptr);
}

TEST(EvaluatorCancellation, ATokenSetWhileRankingStopsTheRank) {
  FakeCharacters characters;
  Evaluator evaluator;
  ExactStats stats;
  ImeQueryToken token;
  characters.cancel = &token;
  // Questions 1 and 2 belong to 中国 itself, so the word is finished and only the mass of its
  // extension is missing when the token is set.
  characters.cancel_on = 3;  // while computing the extension 中国人
  Arithmetic arithmetic(stats, &token);
  const std::vector<std::string> accepted = {"中国人"};
  EXPECT_EQ(evaluator.rank(characters, host(""), "中国", accepted, arithmetic).error().message, "cancelled");
  // Ranking again without a token computes the rank: none was kept.
  Arithmetic open(stats, nullptr);
  // The fake still holds its token, but the repeated question about 人 is number 4, so it does not
  // match cancel_on, and this arithmetic carries no token anyway. The gain is (1/6 − 1/24) × 2 =
  // 1/4.
  const auto rank = evaluator.rank(characters, host(""), "中国", accepted, open);
  ASSERT_TRUE(rank);
  EXPECT_EQ(rank->gain, fraction(1, 4));
}

// The evaluator over the prediction kernel: each character's probability is
// the kernel's exact answer after the host and the characters before it.
TEST(KernelCharacters, AnswerWithTheKernelsExactCharacterProbabilities) {
  using kernel::testing::FakeSource;
  const auto model = [] {
    FakeSource source({{"中", 3}, {"中国", 7}, {"国", 2}, {"人", 6}, {"中国人", 5}, {"我们", 8}});
    source.set_bigram(source.id("我们"), {1, 4, {{*source.index_of("中国"), 2}}});
    return source;
  };
  // Two sources built alike keep the direct kernel calls apart from the evaluator's, so neither
  // side can profit from work done on the other's source.
  FakeSource evaluated = model();
  FakeSource direct = model();
  KernelCharacters characters(evaluated);
  Evaluator evaluator;
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  const Host h = host("我们");

  // The direct calls get a cache of their own. The second one advances the host by 中 before asking
  // for 国, which is the position the evaluator has to reach by itself for the second character.
  kernel::QCache cache;
  const auto first = kernel::exact_character(direct, *h.advance(""), U'中', cache, arithmetic);
  const auto second = kernel::exact_character(direct, *h.advance("中"), U'国', cache, arithmetic);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*evaluator.probability(characters, h, "中", arithmetic), *first);
  // 中 is already stored by the call above, so only 国 goes to the kernel here. This is why the
  // evaluator accounts for just two of the replays counted below.
  const auto word = evaluator.probability(characters, h, "中国", arithmetic);
  ASSERT_TRUE(word) << word.error().message;
  EXPECT_EQ(*word, *Rational::times(*first, *second, arithmetic));
  // Rules out the case where the two sides agree only because both are zero.
  EXPECT_FALSE(word->is_zero());
  EXPECT_EQ(stats.root_replays, 4u);  // two for the direct answers, two for the evaluator's
}

}  // namespace
}  // namespace ime::zh_prediction::exact
