/*
 * Checks the probability of a whole word after a context, in an exact rational form (q_numeric)
 * and an enclosing interval form (q). SetUp stores two personal word pairs in an engine over a
 * nine-word lexicon, builds the source from that engine and then obtains one evidence id without
 * personal words and one with them. The tests compare both forms with fractions worked out by hand
 * from the lexicon's counts and rows. They also pin down the errors, the per-query cache of the
 * interval form, cancellation, and the first-character counts, mostly through the source's
 * counters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "base/query_token.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/zh_prediction/source/chinese_source_fixture.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {
namespace {

using engine::Engine;
using numeric::Rational;
using scaled::Interval;
using testing::kChineseScale;

// In byte order: 中 0, 中国 1, 中文 2, 人 3, 你 4, 你们 5, 你好 6, 你好吗 7,
// 好 8; the counts sum to 30.
const std::vector<tolv::tools::WordValue> kWords = {{"中", 3},   {"中国", 5},   {"中文", 2},
                                                    {"人", 4},   {"你", 6},     {"你们", 1},
                                                    {"你好", 7}, {"你好吗", 0}, {"好", 2}};

// These ids are positions in the byte-ordered word list, so adding or removing a word in kWords
// shifts the ones after it, and the expected fractions change with the total of 30.
constexpr WordId kZhong = WordId::lexicon(0);
constexpr WordId kZhongguo = WordId::lexicon(1);
constexpr WordId kRen = WordId::lexicon(3);
constexpr WordId kNi = WordId::lexicon(4);
constexpr WordId kNihao = WordId::lexicon(6);
constexpr WordId kNihaoma = WordId::lexicon(7);
constexpr WordId kPengyou = WordId::external(0);

// After 你 a quarter each goes to 你好 and 你们 and half backs off; after
// 中 你 half goes to 你好; a sentence starts with 你 half the time.
tolv::tools::LexiconSource lexicon_source() {
  // chinese_source() puts in a default sentence-start row for the first word, 中. Assigning bigrams
  // below replaces it, so only 你 is observed after a sentence start.
  tolv::tools::LexiconSource source = testing::chinese_source(kWords);
  source.bigrams = {{"你", "你好", kChineseScale / 4},
                    {"你", "你们", kChineseScale / 4},
                    {std::nullopt, "你", kChineseScale}};
  source.trigrams = {{"中", "你", "你好", kChineseScale / 2}};
  return source;
}

// Members are initialized in the order they are declared: the folder must exist before the engine
// opens a lexicon in it, and exact_stats before the arithmetic that is given it. The source sits
// in an optional because it can be made only once SetUp has filled in the personal pairs, and it
// is destroyed before the engine it was created from.
class ConditionalProbabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // After 中 the user typed 朋友 (no lexicon word: the external word 0)
    // and 中国.
    engine.runtime_mut().personal.pairs.set_flat("中\x1F朋友", 2.0);
    // The key is the context word, the separator \x1F and the typed word. The escape ends at 中
    // only because that is no hex digit; a typed word beginning with 0-9 or a-f would need a split
    // literal.
    engine.runtime_mut().personal.pairs.set_flat("中\x1F中国", 1.0);
    Result<Source> made = Source::create(engine, nullptr);
    if (!made.ok()) throw std::runtime_error(made.error().message);
    source.emplace(std::move(made).value());
    neutral = evidence("人");
    personal = evidence("中");
  }

  // Throws where a test body would use ASSERT, because the fatal GoogleTest macros work only in
  // functions returning void.
  std::uint64_t evidence(const std::string& context) {
    const Result<std::size_t> id = source->evidence_at(context, nullptr);
    if (!id.ok()) throw std::runtime_error(id.error().message);
    return *id;
  }

  Rational fraction(const mpz_class& numerator, const mpz_class& denominator) {
    return Rational::make(numerator, denominator, arithmetic).value();
  }

  // Whether the interval holds the exact value.
  ::testing::AssertionResult encloses(const Interval& x, const Rational& value) {
    // compare_bound gives the sign of the value against the bound, so the value may lie on either
    // end of the interval. A comparison that itself fails counts as a miss, not as a success.
    const auto above_lo = value.compare_bound(x.lo, arithmetic);
    const auto below_hi = value.compare_bound(x.hi, arithmetic);
    if (above_lo.ok() && below_hi.ok() && *above_lo >= 0 && *below_hi <= 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Interval::display(x) << " misses the value";
  }

  testing::LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon(lexicon_source()));
  std::optional<Source> source;
  std::uint64_t neutral = 0;
  std::uint64_t personal = 0;
  numeric::ExactStats exact_stats;
  numeric::Arithmetic arithmetic{exact_stats, nullptr};
};

TEST_F(ConditionalProbabilityTest, InterpolatesTheObservedOrdersDownToTheUnigram) {
  // With a neutral row the static probability is the whole answer, so the table needs no personal
  // share.
  ASSERT_TRUE(source->catalog().row(neutral).value()->is_neutral());
  struct Case {
    const char* name;
    Context context;
    WordId target;
    std::uint64_t numerator;
    std::uint64_t denominator;
  };
  // Each observed order adds its own share and passes the rest down. For 你好 after 中 你 the trigram
  // gives 1/2 and hands half to the bigram result 11/30, which makes 30/60 + 11/60 = 41/60. 中 is
  // in neither row there, so only the halved unigram survives: 1/2 × 1/2 × 3/30 = 1/40. A context
  // without a row passes everything down unreduced, which is why an unusable earlier word still
  // yields 11/30.
  const Case cases[] = {
      {"no row for the context", {std::nullopt, kRen}, kNihao, 7, 30},
      {"a word never counted", {std::nullopt, kRen}, kNihaoma, 0, 1},
      // 1/4 + 1/2 × 7/30
      {"observed after the word", {std::nullopt, kNi}, kNihao, 11, 30},
      // 0 + 1/2 × 3/30
      {"unobserved after the word", {std::nullopt, kNi}, kZhong, 1, 20},
      // 1/2 + 1/2 × 11/30
      {"observed after both words", {kZhong, kNi}, kNihao, 41, 60},
      {"unobserved after both words", {kZhong, kNi}, kZhong, 1, 40},
      {"no trigram row", {kRen, kNi}, kNihao, 11, 30},
      {"a sentence start two back", {WordId::sentence_start(), kNi}, kNihao, 11, 30},
      {"an unknown token two back", {WordId::no_context(), kNi}, kNihao, 11, 30},
      {"an external word two back", {kPengyou, kNi}, kNihao, 11, 30},
      // The sentence start's row counts half: 1/2 + 1/2 × 6/30.
      {"after the sentence start", {std::nullopt, WordId::sentence_start()}, kNi, 3, 5},
      {"unobserved after the sentence start", {std::nullopt, WordId::sentence_start()}, kNihao, 7, 60},
      {"after an external word", {std::nullopt, kPengyou}, kNihao, 7, 30},
      {"after an unknown token", {std::nullopt, WordId::no_context()}, kNihao, 7, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rational expected = fraction(c.numerator, c.denominator);
    // Taken per case, so that the check at the end of the loop sees the work of this case alone.
    const std::uint64_t unigram_items = source->stats().unigram_items;
    const Result<Rational> exact = source->q_numeric(neutral, c.context, c.target, arithmetic);
    ASSERT_TRUE(exact.ok()) << exact.error().message;
    EXPECT_EQ(*exact, expected);
    const Result<Interval> interval = source->q(neutral, c.context, c.target, nullptr);
    ASSERT_TRUE(interval.ok()) << interval.error().message;
    EXPECT_TRUE(encloses(*interval, expected));
    // Enclosing zero is not enough: an impossible word must give the exact zero interval, and a
    // possible one must never be taken for zero.
    EXPECT_EQ(Interval::is_zero(*interval), c.numerator == 0);
    // One item for the exact form and one for the interval form. This holds because no two cases
    // ask the same question, so the interval never comes from the cache.
    EXPECT_EQ(source->stats().unigram_items - unigram_items, 2u);
  }
  // Only the interval form counts its calls.
  EXPECT_EQ(source->stats().q_calls, std::size(cases));
}

TEST_F(ConditionalProbabilityTest, MixesInThePersonalEvidence) {
  // The expected values are built from the row's own numbers, so the test checks how the parts are
  // combined and not how the personal weights are chosen.
  const evidence::SharedEvidenceRow row = source->catalog().row(personal).value();
  ASSERT_FALSE(row->is_neutral());
  // Both words must be present before the extra() helper below uses at(), which throws for a
  // missing key.
  ASSERT_TRUE(row->extra().contains(kPengyou));
  ASSERT_TRUE(row->extra().contains(kZhongguo));
  // The share of the lexicon's probability in the mixture. The answer is this weight times the
  // static probability, plus the word's own extra weight if it has one.
  const mpq_class weight(row->static_numerator(), row->denominator());
  const auto extra = [&](WordId word) { return mpq_class(row->extra().at(word), row->denominator()); };
  // Carries a GMP value over into Rational, so that both sides of the comparisons have the same
  // type.
  const auto rational = [&](mpq_class value) {
    value.canonicalize();
    return fraction(value.get_num(), value.get_den());
  };

  struct Case {
    const char* name;
    std::uint64_t evidence;
    WordId target;
    Rational expected;
  };
  // 你好 was not typed after 中, so it gets only the scaled static part, weight × 11/30. 朋友 is the
  // reverse: its static part is zero and its extra weight is the whole answer.
  const Case cases[] = {
      // An external word has no static part.
      {"external word, neutral evidence", neutral, kPengyou, Rational::zero()},
      {"external word, personal evidence", personal, kPengyou, rational(extra(kPengyou))},
      // 中国 is not observed after 你: 1/2 × 5/30.
      {"lexicon word with a weight", personal, kZhongguo,
       rational(weight * mpq_class(1, 12) + extra(kZhongguo))},
      {"lexicon word without one", personal, kNihao, rational(weight * mpq_class(11, 30))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Context context{std::nullopt, kNi};
    const Result<Rational> exact = source->q_numeric(c.evidence, context, c.target, arithmetic);
    ASSERT_TRUE(exact.ok()) << exact.error().message;
    EXPECT_EQ(*exact, c.expected);
    const Result<Interval> interval = source->q(c.evidence, context, c.target, nullptr);
    ASSERT_TRUE(interval.ok()) << interval.error().message;
    EXPECT_TRUE(encloses(*interval, c.expected));
    // 朋友 is impossible under neutral evidence and possible under personal evidence, and the
    // interval has to show that difference exactly.
    EXPECT_EQ(Interval::is_zero(*interval), c.expected.is_zero());
  }
}

TEST_F(ConditionalProbabilityTest, RefusesWordsAndEvidenceItCannotName) {
  // Ids below the row count have been issued, so the count itself is the first one that has not.
  const std::uint64_t rows = source->catalog().row_count();
  struct Case {
    const char* name;
    std::uint64_t evidence;
    Context context;
    WordId target;
    const char* error;
  };
  // The nine words have ids 0 to 8, so lexicon(9) is the first bad lexicon id; 朋友 is the only
  // external word, so external(1) is the first bad external id. The error follows the kind of the
  // id, not its place: a bad lexicon id in the context is also reported as an invalid target. The
  // two markers are legal as context but not as target.
  const Case cases[] = {
      {"sentence start as target",
       neutral,
       {std::nullopt, kNi},
       WordId::sentence_start(),
       "invalid_target_word_id"},
      {"unknown token as target",
       neutral,
       {std::nullopt, kNi},
       WordId::no_context(),
       "invalid_target_word_id"},
      {"target past the vocabulary",
       neutral,
       {std::nullopt, kNi},
       WordId::lexicon(9),
       "invalid_target_word_id"},
      {"target past the external words",
       neutral,
       {std::nullopt, kNi},
       WordId::external(1),
       "invalid_external_word_id"},
      {"last word past the vocabulary",
       neutral,
       {std::nullopt, WordId::lexicon(9)},
       kNihao,
       "invalid_target_word_id"},
      {"earlier word past the external words",
       neutral,
       {WordId::external(1), kNi},
       kNihao,
       "invalid_external_word_id"},
      {"evidence id not issued", rows, {std::nullopt, kNi}, kNihao, "invalid_evidence_id"},
      {"evidence id not issued, external target", rows, {std::nullopt, kNi}, kPengyou, "invalid_evidence_id"},
  };
  // Both forms must refuse with the same message, so a caller can switch between them without
  // changing its error handling.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<Interval> interval = source->q(c.evidence, c.context, c.target, nullptr);
    ASSERT_FALSE(interval.ok());
    EXPECT_EQ(interval.error().message, c.error);
    const Result<Rational> exact = source->q_numeric(c.evidence, c.context, c.target, arithmetic);
    ASSERT_FALSE(exact.ok());
    EXPECT_EQ(exact.error().message, c.error);
  }
  // A failure is not remembered: asking again fails again.
  EXPECT_EQ(source->stats().q_cache_misses, std::size(cases));
  // Every failed question was a miss and none of them left an entry behind.
  EXPECT_EQ(source->stats().q_cache_entries, 0u);
  EXPECT_FALSE(source->q(rows, {std::nullopt, kNi}, kNihao, nullptr).ok());
  EXPECT_EQ(source->stats().q_cache_hits, 0u);
}

TEST_F(ConditionalProbabilityTest, RemembersEachAnswerForOneQuery) {
  const Context context{kZhong, kNi};
  // A live reference: the counters read through it change with each call below.
  const SourceStats& stats = source->stats();
  const Interval first = source->q(neutral, context, kNihao, nullptr).value();
  // Kept to show later that questions with other contexts do read further rows.
  const std::uint64_t row_misses = stats.row_cache_misses;
  EXPECT_EQ(source->q(neutral, context, kNihao, nullptr).value(), first);
  EXPECT_EQ(stats.q_calls, 2u);
  EXPECT_EQ(stats.q_cache_hits, 1u);
  EXPECT_EQ(stats.q_cache_misses, 1u);
  EXPECT_EQ(stats.q_cache_entries, 1u);
  // Still one after two questions, because the second was answered from the cache without reaching
  // the unigram level.
  EXPECT_EQ(stats.unigram_items, 1u);

  // Each part of the key tells answers apart.
  EXPECT_NE(source->q(personal, context, kNihao, nullptr).value(), first);
  // Dropping the earlier word and replacing it with 人 both give 11/30, against 41/60 for the first
  // question. The two equal answers still take separate entries, since the key is the question and
  // not its value.
  EXPECT_NE(source->q(neutral, {std::nullopt, kNi}, kNihao, nullptr).value(), first);
  EXPECT_NE(source->q(neutral, {kRen, kNi}, kNihao, nullptr).value(), first);
  EXPECT_NE(source->q(neutral, context, kZhong, nullptr).value(), first);
  EXPECT_EQ(stats.q_cache_hits, 1u);
  // The first answer and the four variations of it.
  EXPECT_EQ(stats.q_cache_entries, 5u);
  // The exact form keeps no cache and counts no call.
  EXPECT_EQ(source->q_numeric(neutral, context, kNihao, arithmetic).value(), fraction(41, 60));
  // Two questions at the start and four variations; the exact question just above adds nothing.
  EXPECT_EQ(stats.q_calls, 6u);
  EXPECT_GT(stats.row_cache_misses, row_misses);

  // The next query computes afresh.
  source->reset_query();
  // The evidence id is requested again after the reset, with 人 first as in SetUp, and must come
  // out equal for neutral to stay usable.
  ASSERT_EQ(evidence("人"), neutral);
  EXPECT_EQ(source->q(neutral, context, kNihao, nullptr).value(), first);
  // The reset also restarts the counters: this would be 7 if they ran on.
  EXPECT_EQ(stats.q_calls, 1u);
  EXPECT_EQ(stats.q_cache_hits, 0u);
  EXPECT_EQ(stats.q_cache_misses, 1u);
  EXPECT_EQ(stats.q_cache_entries, 1u);
  EXPECT_EQ(stats.unigram_items, 1u);
}

TEST_F(ConditionalProbabilityTest, CancelledQuestionsLeaveNoAnswer) {
  ImeQueryToken token;
  // The token is cancelled before the first question, so the source has to notice it on entry and
  // not only during long work.
  token.cancel();
  const Context context{kZhong, kNi};
  const Result<Interval> interval = source->q(neutral, context, kNihao, &token);
  ASSERT_FALSE(interval.ok());
  EXPECT_EQ(interval.error().message, "cancelled");
  // The exact form has no token parameter; it sees the cancellation through the arithmetic it is
  // given.
  numeric::Arithmetic cancelled(exact_stats, &token);
  const Result<Rational> exact = source->q_numeric(neutral, context, kNihao, cancelled);
  ASSERT_FALSE(exact.ok());
  EXPECT_EQ(exact.error().message, "cancelled");
  EXPECT_EQ(source->stats().q_calls, 0u);
  // Neither form got as far as the unigram level.
  EXPECT_EQ(source->stats().unigram_items, 0u);

  // A cached answer is not handed out either.
  ASSERT_TRUE(source->q(neutral, context, kNihao, nullptr).ok());
  EXPECT_FALSE(source->q(neutral, context, kNihao, &token).ok());
  // The token is checked before the cache, so even a stored answer is refused and no hit is
  // counted.
  EXPECT_EQ(source->stats().q_cache_hits, 0u);
}

TEST_F(ConditionalProbabilityTest, ReadsTheFirstCharacterMasses) {
  struct Case {
    char32_t character;
    std::uint64_t frequency;
  };
  // 中 3 + 5 + 2, 你 6 + 1 + 7 + 0.
  const Case cases[] = {{U'中', 10}, {U'人', 4}, {U'你', 14},  {U'好', 2},
                        {U'们', 0},  {U'a', 0},  {0x10FFFF, 0}};
  // A character that begins no word has frequency 0 and is not an error. 们 occurs only inside 你们,
  // so it is 0 too, and the highest code point shows that there is no upper limit to respect.
  for (const Case& c : cases) EXPECT_EQ(source->first_frequency(c.character), c.frequency) << std::uint32_t{c.character};

  const auto descending = source->first_descending();
  // Ordered by falling frequency; characters with frequency 0 are left out.
  EXPECT_EQ(*descending, (std::vector<PrefixIndex::Group>{{U'你', 14}, {U'中', 10}, {U'人', 4}, {U'好', 2}}));
  // This compares the returned handles, not the lists behind them: a second call must give back
  // the list already built.
  EXPECT_EQ(source->first_descending(), descending);
}

}  // namespace
}  // namespace ime::zh_prediction::source
