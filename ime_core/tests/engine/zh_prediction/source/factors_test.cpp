/*
 * Checks how the probability of all words that extend a prefix is split into a sparse part,
 * projected onto the next character, and a weight left for the unigram level. The same question
 * goes through three routes: exact factors, interval factors and a summary holding only totals and
 * a largest mass. expect_factors compares all three with hand-computed fractions, and most tests
 * are tables of calls to it. Further tests fix which rows are read, how personal words and the
 * candidate filter take part, what the projection cache does, and that errors and cancellation
 * leave no result. The counters belong to one source and add up over a test, so the order of calls
 * matters wherever they are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "base/query_token.h"
#include "engine/zh_prediction/source/factor_fixture.h"

namespace ime::zh_prediction::source::testing {
namespace {

// A next character and its exact mass.
struct Share {
  char32_t character;
  mpq_class mass;
};

class FactorsTest : public FactorTest {
 protected:
  // The two wrappers differ only in the number type and share the fixture's arithmetic, which
  // carries no token. Tests of cancellation therefore call the source directly.
  Result<NumericFactors<Rational>> exact(std::uint64_t evidence, const Context& context,
                                         const std::string& prefix,
                                         std::optional<std::string> filter = std::nullopt,
                                         std::optional<char32_t> requested = std::nullopt) {
    return source->factors_numeric<Rational>(evidence, context, prefix, filter, requested, arithmetic);
  }
  Result<NumericFactors<Interval>> interval(std::uint64_t evidence, const Context& context,
                                            const std::string& prefix,
                                            std::optional<std::string> filter = std::nullopt,
                                            std::optional<char32_t> requested = std::nullopt) {
    return source->factors_numeric<Interval>(evidence, context, prefix, filter, requested, arithmetic);
  }

  // Checks both forms and the summary against the hand-computed factors:
  // the exact form equals them, the intervals enclose them, and the
  // summary's bound of one character lies above every character's mass.
  void expect_factors(std::uint64_t evidence, const Context& context, const std::string& prefix,
                      std::optional<std::string> filter, const mpq_class& unigram_weight,
                      const mpq_class& mass, const std::vector<Share>& projection) {
    const Result<NumericFactors<Rational>> exact_factors = exact(evidence, context, prefix, filter);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_TRUE(exact_factors.ok()) << exact_factors.error().message;
    EXPECT_EQ(exact_factors->unigram_weight, fraction(unigram_weight));
    EXPECT_EQ(exact_factors->mass, fraction(mass));
    const auto& entries = exact_factors->projection.entries();
    // Entries are compared by position, so a projection must be listed by ascending code point,
    // such as 们 before 好.
    ASSERT_EQ(entries.size(), projection.size());
    // Stays zero for an empty projection, and any upper bound of the summary must then be at least
    // zero.
    mpq_class largest = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].character, projection[i].character);
      EXPECT_EQ(entries[i].mass, fraction(projection[i].mass));
      if (projection[i].mass > largest) largest = projection[i].mass;
    }

    // This call comes before the summary, so the summary may find a projection already cached by
    // it.
    const Result<NumericFactors<Interval>> interval_factors = interval(evidence, context, prefix, filter);
    ASSERT_TRUE(interval_factors.ok()) << interval_factors.error().message;
    EXPECT_TRUE(encloses(interval_factors->unigram_weight, fraction(unigram_weight)));
    EXPECT_TRUE(encloses(interval_factors->mass, fraction(mass)));
    ASSERT_EQ(interval_factors->projection.entries().size(), projection.size());
    for (std::size_t i = 0; i < projection.size(); ++i) {
      EXPECT_EQ(interval_factors->projection.entries()[i].character, projection[i].character);
      EXPECT_TRUE(encloses(interval_factors->projection.entries()[i].mass, fraction(projection[i].mass)));
    }
    // Both forms must refer to the same prefix state: it holds integer counts and does not depend
    // on the number type.
    EXPECT_EQ(interval_factors->prefix, exact_factors->prefix);

    const Result<FactorSummary> summary = source->factor_summary(evidence, context, prefix, filter, nullptr);
    ASSERT_TRUE(summary.ok()) << summary.error().message;
    EXPECT_TRUE(encloses(summary->unigram_weight, fraction(unigram_weight)));
    EXPECT_TRUE(encloses(summary->mass, fraction(mass)));
    // Only the upper end is checked here, since a caller that skips characters by this bound needs
    // it never to be too low. The first table test also checks that it is tight.
    const auto above_largest = fraction(largest).compare_bound(summary->max_mass.hi, arithmetic);
    ASSERT_TRUE(above_largest.ok());
    EXPECT_TRUE(*above_largest <= 0);
    // These two are raw counts out of 30, not probabilities, so they must match exactly. After 你
    // they are 8 and 7: the count 6 of 你 itself is left out because the word does not extend the
    // prefix.
    EXPECT_EQ(summary->unigram_mass, exact_factors->prefix->remaining);
    EXPECT_EQ(summary->unigram_max, exact_factors->prefix->index->max_group_mass);
  }
};

TEST_F(FactorsTest, SplitsTheRowMassOfAPrefixByNextCharacter) {
  struct Case {
    const char* name;
    Context context;
    std::string prefix;
    // What the rows leave over for the unigram level. The mass below holds only what the rows give
    // to extensions of the prefix; the unigram share is not included in it.
    mpq_class unigram_weight;
    mpq_class mass;
    mpq_class max_mass;
    std::vector<Share> projection;
    std::uint64_t unigram_mass;
    std::uint64_t unigram_max;
  };
  // The unigram groups after 你: 们 1, 好 7 + 0; of the empty prefix: the
  // first characters.
  const std::vector<Case> cases = {
      {"the bigram row",
       {std::nullopt, kNi},
       "你",
       {1, 2},
       {1, 2},
       {1, 4},
       {{U'们', {1, 4}}, {U'好', {1, 4}}},
       8,
       7},
      // Backing off twice halves the bigram part; 你好 gains 1/2 × 1.
      {"both rows", {kZhong, kNi}, "你", {1, 4}, {3, 4}, {5, 8}, {{U'们', {1, 8}}, {U'好', {5, 8}}}, 8, 7},
      {"the empty prefix", {std::nullopt, kNi}, "", {1, 2}, {1, 2}, {1, 2}, {{U'你', {1, 2}}}, 30, 14},
      {"a row that keeps everything", {std::nullopt, kRen}, "中", 0, 1, 1, {{U'国', 1}}, 7, 5},
      {"no row", {std::nullopt, kHao}, "你", 1, 0, 0, {}, 8, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_factors(neutral, c.context, c.prefix, std::nullopt, c.unigram_weight, c.mass, c.projection);
    // Asked again for the case's own figures: here the largest mass must be enclosed from both
    // sides, and the counts are compared with literal numbers.
    const Result<FactorSummary> summary =
        source->factor_summary(neutral, c.context, c.prefix, std::nullopt, nullptr);
    ASSERT_TRUE(summary.ok());
    EXPECT_TRUE(encloses(summary->max_mass, fraction(c.max_mass)));
    EXPECT_EQ(summary->unigram_mass, c.unigram_mass);
    EXPECT_EQ(summary->unigram_max, c.unigram_max);
  }
}

TEST_F(FactorsTest, APrefixWithoutExtensionsReadsNoRow) {
  const SourceStats& stats = source->stats();
  // 好 is a word that nothing extends; the rows of 中 你 would back off.
  expect_factors(neutral, {kZhong, kNi}, "好", std::nullopt, 1, 0, {});
  // Had the rows been read, the unigram weight would be 1/4 and not 1. The zero counters show that
  // the answer was found without them.
  EXPECT_EQ(stats.bi_row_lookups, 0u);
  EXPECT_EQ(stats.tri_row_lookups, 0u);
  EXPECT_EQ(stats.row_cache_hits + stats.row_cache_misses, 0u);

  // Only the user's word that extends the prefix carries mass, under the
  // evidence's static weight.
  expect_factors(personal, {kZhong, kNi}, "朋", std::nullopt, static_weight(), extra(kPengyou),
                 {{U'友', extra(kPengyou)}});
  // The counter covers the personal question as well: an evidence word is found without any bigram
  // row.
  EXPECT_EQ(stats.bi_row_lookups, 0u);
}

TEST_F(FactorsTest, EvidenceWordsCountOnlyAsLegalStrictExtensions) {
  // 中 has no row of its own: all mass comes from the evidence.
  const Context context{std::nullopt, kZhong};
  // Taken from the evidence row, so the expectations do not depend on how the personal weights are
  // calculated.
  const mpq_class zhongguo = extra(kZhongguo);
  const mpq_class pengyou = extra(kPengyou);
  {
    SCOPED_TRACE("extends the prefix");
    // 朋友 does not begin with 中 and drops out. The unigram weight is the full static weight,
    // because without a row for 中 nothing is taken from it.
    expect_factors(personal, context, "中", std::nullopt, static_weight(), zhongguo, {{U'国', zhongguo}});
  }
  {
    SCOPED_TRACE("equals the prefix");
    // A word equal to the prefix has no next character to give its mass to, so it is dropped and
    // not kept under an empty one.
    expect_factors(personal, context, "中国", std::nullopt, static_weight(), 0, {});
  }
  {
    SCOPED_TRACE("every word");
    expect_factors(personal, context, "", std::nullopt, static_weight(), zhongguo + pengyou,
                   {{U'中', zhongguo}, {U'朋', pengyou}});
  }
  {
    SCOPED_TRACE("a filter passing both");
    // While nothing is rejected, a filter changes neither the total nor the projection.
    expect_factors(personal, context, "", "中", static_weight(), zhongguo + pengyou,
                   {{U'中', zhongguo}, {U'朋', pengyou}});
  }
  // Rejecting 朋友 as a candidate removes it after any text, but only where
  // a filter asks.
  engine.zh_choice_model_mut().rejected_candidates = {"朋友"};
  {
    SCOPED_TRACE("a filter rejecting one");
    // The same question as in the previous block now has a different answer, so a projection
    // cached before the rejection must not be returned here. The rejected word also leaves the
    // total mass, not just the projection.
    expect_factors(personal, context, "", "中", static_weight(), zhongguo, {{U'中', zhongguo}});
  }
  {
    SCOPED_TRACE("no filter");
    // Without a filter the rejected word keeps its mass, so filtered and unfiltered answers have
    // to be kept apart.
    expect_factors(personal, context, "", std::nullopt, static_weight(), zhongguo + pengyou,
                   {{U'中', zhongguo}, {U'朋', pengyou}});
  }
}

TEST_F(FactorsTest, ARequestedCharacterKeepsOnlyItsOwnMass) {
  const Context context{kZhong, kNi};
  struct Case {
    char32_t requested;
    mpq_class mass;
    // How many sparse items the exact answer holds. 好 counts once although the trigram and the
    // bigram row both add to it.
    std::uint64_t held;
  };
  // 中 follows 你 in no word. The projection still holds an entry for it, with mass zero, but counts
  // no item.
  const Case cases[] = {{U'好', {5, 8}, 1}, {U'们', {1, 8}, 1}, {U'中', 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.requested));
    const std::uint64_t sparse_items = source->stats().factor_sparse_items;
    const Result<NumericFactors<Rational>> exact_factors =
        exact(neutral, context, "你", std::nullopt, c.requested);
    ASSERT_TRUE(exact_factors.ok()) << exact_factors.error().message;
    // A projection for one requested character always has exactly one entry, so front() below is
    // valid even when its mass is zero.
    ASSERT_TRUE(exact_factors->projection.single());
    ASSERT_EQ(exact_factors->projection.entries().size(), 1u);
    EXPECT_EQ(exact_factors->projection.entries().front().character, c.requested);
    EXPECT_EQ(exact_factors->projection.entries().front().mass, fraction(c.mass));
    // The mass still covers every character.
    EXPECT_EQ(exact_factors->mass, fraction(3, 4));
    // Read before the interval call, so that only the exact call is counted.
    EXPECT_EQ(source->stats().factor_sparse_items - sparse_items, c.held);

    const Result<NumericFactors<Interval>> interval_factors =
        interval(neutral, context, "你", std::nullopt, c.requested);
    ASSERT_TRUE(interval_factors.ok());
    EXPECT_TRUE(encloses(interval_factors->projection.entries().front().mass, fraction(c.mass)));
    EXPECT_TRUE(encloses(interval_factors->mass, fraction(3, 4)));
  }
}

TEST_F(FactorsTest, TheSummaryReadsACachedProjectionButCachesNone) {
  const SourceStats& stats = source->stats();
  const Context context{std::nullopt, kNi};
  // Nothing is cached yet, so this summary has to scan the row itself.
  const Result<FactorSummary> scanned = source->factor_summary(neutral, context, "你", std::nullopt, nullptr);
  ASSERT_TRUE(scanned.ok()) << scanned.error().message;
  // 你们 and 你好 are the row's entries in the range.
  EXPECT_EQ(stats.sparse_items, 2u);
  EXPECT_EQ(stats.sparse_groups, 2u);
  // The scan must not even look like a cache miss, and it is not counted as a factor call.
  EXPECT_EQ(stats.projection_cache_misses + stats.projection_cache_entries, 0u);
  EXPECT_EQ(stats.factor_calls, 0u);

  // The full factors, unlike the summary, store their projection, which the second summary below
  // can then use.
  ASSERT_TRUE(interval(neutral, context, "你").ok());
  EXPECT_EQ(stats.projection_cache_entries, 1u);
  EXPECT_EQ(stats.factor_calls, 1u);
  EXPECT_EQ(stats.factor_sparse_items, 2u);

  // Snapshots are needed because the interval call may itself have moved these counters.
  const std::uint64_t hits = stats.projection_cache_hits;
  const std::uint64_t items = stats.sparse_items;
  const Result<FactorSummary> cached = source->factor_summary(neutral, context, "你", std::nullopt, nullptr);
  ASSERT_TRUE(cached.ok());
  EXPECT_EQ(stats.projection_cache_hits, hits + 1);
  // No row entry was scanned again; the cached projection was enough.
  EXPECT_EQ(stats.sparse_items, items);
  // The intervals must be identical, not just overlapping, so a summary does not depend on whether
  // a projection happened to be cached.
  EXPECT_EQ(cached->mass, scanned->mass);
  EXPECT_EQ(cached->max_mass, scanned->max_mass);
}

TEST_F(FactorsTest, FailsWithoutPartialResults) {
  const std::uint64_t rows = source->catalog().row_count();
  struct Case {
    const char* name;
    std::uint64_t evidence;
    Context context;
    std::string prefix;
    const char* error;
  };
  // The case for 好 covers the short path that reads no row: an evidence id must be checked there
  // too, before an empty answer is given. Context words are likewise checked in both positions,
  // even though a valid external word in the earlier one would simply have no row.
  const Case cases[] = {
      {"evidence id not issued", rows, {std::nullopt, kNi}, "你", "invalid_evidence_id"},
      {"evidence id not issued, no extension", rows, {std::nullopt, kNi}, "好", "invalid_evidence_id"},
      {"last word past the vocabulary",
       neutral,
       {std::nullopt, WordId::lexicon(9)},
       "你",
       "invalid_target_word_id"},
      {"earlier word past the external words",
       neutral,
       {WordId::external(1), kNi},
       "你",
       "invalid_external_word_id"},
  };
  // All three routes must report the same error for the same bad input.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<FactorSummary> summary =
        source->factor_summary(c.evidence, c.context, c.prefix, std::nullopt, nullptr);
    ASSERT_FALSE(summary.ok());
    EXPECT_EQ(summary.error().message, c.error);
    const Result<NumericFactors<Interval>> interval_factors = interval(c.evidence, c.context, c.prefix);
    ASSERT_FALSE(interval_factors.ok());
    EXPECT_EQ(interval_factors.error().message, c.error);
    const Result<NumericFactors<Rational>> exact_factors = exact(c.evidence, c.context, c.prefix);
    ASSERT_FALSE(exact_factors.ok());
    EXPECT_EQ(exact_factors.error().message, c.error);
  }

  ImeQueryToken token;
  token.cancel();
  const Result<FactorSummary> summary =
      source->factor_summary(neutral, {std::nullopt, kNi}, "你", std::nullopt, &token);
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.error().message, "cancelled");
  // Taken after the loop, whose failing calls may have been counted; only the cancelled call
  // matters here.
  const std::uint64_t calls = source->stats().factor_calls;
  // The summary takes the token directly, while the factors see it only through their arithmetic,
  // so each way needs its own check.
  numeric::Arithmetic cancelled(exact_stats, &token);
  const Result<NumericFactors<Rational>> exact_factors = source->factors_numeric<Rational>(
      neutral, {std::nullopt, kNi}, "你", std::nullopt, std::nullopt, cancelled);
  ASSERT_FALSE(exact_factors.ok());
  EXPECT_EQ(exact_factors.error().message, "cancelled");
  // Cancellation is noticed before the call is counted.
  EXPECT_EQ(source->stats().factor_calls, calls);
}

}  // namespace
}  // namespace ime::zh_prediction::source::testing
