/*
 * Checks rows that read their estimates straight from spans of word and count pairs, and contexts
 * built of two such rows. The source of a row decides how pairs are searched, which divisor
 * applies and what a zero count means; the mode decides how the estimate meets the base. The same
 * rules must show in the lists of observed words and in the factored steps, which describe a
 * context without asking for one word at a time. Operations return a result that fails once the
 * token is cancelled.
 */
#include "data/zh_probability/probability_row_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace ime::zh_probability {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fills the fields for all sources at once, with a denominator of 10 and a total of 100, so that
// using the wrong divisor changes the result. The row only borrows the pairs: their array must
// outlive it.
ZhProbabilityRowView view(RowMode mode, RowSource source, std::span<const format::Row> pairs) {
  ZhProbabilityRowView row;
  row.mode = mode;
  row.weight = 0.5;
  row.source = source;
  row.pairs = pairs;
  row.denominator = 10.0;
  row.discount = 2.0;
  row.total = 100;
  return row;
}

double probability(const ZhProbabilityRowView& row, std::uint32_t word, double base) {
  const auto value = row.probability_controlled(word, base, nullptr);
  EXPECT_TRUE(value.ok());
  // No probability is negative, so after a failure the caller's comparison fails as well.
  return value.ok() ? *value : -1.0;
}

TEST(ZhProbabilityRowView, ReadsEachSourceAsItsRulesSay) {
  // Word 3 twice (the later pair decides), word 5 with count 0, word 7 below
  // the discount.
  const format::Row unsorted[] = {{3, 4}, {5, 0}, {3, 6}, {7, 1}};
  // This source needs its pairs in ascending order of word, unlike the two count sources above.
  const format::Row sorted[] = {{2, 30}, {5, 0}, {9, 1}};
  struct Case {
    const char* name;
    ZhProbabilityRowView row;
    std::uint32_t word;
    double expected;
  };
  const double x = 0.8;
  // Word 3 takes the later count: 6 / 10 = 0.6, or (6 - 2) / 10 = 0.4 when discounted. Word 7
  // would give (1 - 2) / 10, which is cut off at 0. A zero count hands word 5 back to the base of
  // 0.8 in the plain source, but is a real estimate of 0 in the discounted one. Sorted word 2
  // gives 0.8 * 0.5 + 30 / 100 = 0.7.
  const Case cases[] = {
      {"counts: the later pair", view(RowMode::kReplace, RowSource::kCounts, unsorted), 3, 6.0 / 10.0},
      {"counts: a zero count is no estimate", view(RowMode::kReplace, RowSource::kCounts, unsorted), 5, x},
      {"counts interpolated: absent word", view(RowMode::kInterpolate, RowSource::kCounts, unsorted), 4,
       x * 0.5},
      {"discounted: the later pair", view(RowMode::kReplace, RowSource::kDiscountedCounts, unsorted), 3,
       (6.0 - 2.0) / 10.0},
      {"discounted: a zero count is an estimate of 0",
       view(RowMode::kReplace, RowSource::kDiscountedCounts, unsorted), 5, 0.0},
      {"discounted: a count below the discount gives 0",
       view(RowMode::kReplace, RowSource::kDiscountedCounts, unsorted), 7, 0.0},
      {"sorted: a hit", view(RowMode::kInterpolate, RowSource::kSortedCounts, sorted), 2,
       x * 0.5 + 30.0 / 100.0},
      {"sorted: a zero value is listed", view(RowMode::kInterpolate, RowSource::kSortedCounts, sorted), 5,
       x * 0.5},
      {"sorted: absent", view(RowMode::kReplace, RowSource::kSortedCounts, sorted), 4, x},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(probability(c.row, c.word, x), c.expected);
  }
}

TEST(ZhProbabilityRowView, ScalesEveryEstimate) {
  const format::Row pairs[] = {{1, 3}};
  ZhProbabilityRowView row = view(RowMode::kInterpolate, RowSource::kCounts, pairs);
  row.scale = 0.5;
  // 0.2 * 0.5 + 0.3 * 0.5 = 0.25: the scale of 0.5 halves the estimate only.
  EXPECT_EQ(probability(row, 1, 0.2), 0.2 * 0.5 + 3.0 / 10.0 * 0.5);
  EXPECT_EQ(probability(row, 2, 0.2), 0.2 * 0.5) << "the base is not scaled";
}

TEST(ZhProbabilityRowView, ObservedWordsAreAscendingAndDistinct) {
  // Word 9 occurs twice and must come out once. Word 3 has count 0, so the plain source drops it
  // and the discounted one keeps it, just as each treats a zero count when asked for a
  // probability.
  const format::Row unsorted[] = {{9, 1}, {3, 0}, {9, 2}, {1, 5}};
  const format::Row sorted[] = {{1, 0}, {4, 2}};
  auto words = [](const ZhProbabilityRowView& row) { return *row.observed_words_controlled(nullptr); };
  EXPECT_THAT(words(view(RowMode::kReplace, RowSource::kCounts, unsorted)), ElementsAre(1, 9));
  EXPECT_THAT(words(view(RowMode::kReplace, RowSource::kDiscountedCounts, unsorted)), ElementsAre(1, 3, 9));
  EXPECT_THAT(words(view(RowMode::kReplace, RowSource::kSortedCounts, sorted)), ElementsAre(1, 4));
}

// Both ways of intersecting (one merge for lists of similar length, a
// search per element otherwise) against the standard intersection.
TEST(ZhProbabilityRowView, IntersectsLikeTheStandardIntersection) {
  // A fixed seed gives the same lists on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const std::size_t pairs_size : {0u, 3u, 16u, 24u, 100u}) {
    for (const std::size_t candidates_size : {0u, 1u, 3u, 40u, 200u}) {
      SCOPED_TRACE(testing::Message() << pairs_size << " pairs, " << candidates_size << " candidates");
      // Sets make the words distinct and ascending, as the sorted source and the standard
      // intersection need. The filling loops end because at most 200 of the 300 possible words are
      // asked for.
      std::set<std::uint32_t> pair_words;
      std::set<std::uint32_t> candidate_words;
      while (pair_words.size() < pairs_size) pair_words.insert(random() % 300);
      while (candidate_words.size() < candidates_size) candidate_words.insert(random() % 300);
      std::vector<format::Row> pairs;
      // The count must not be 0, or the plain source would leave the word out and differ from the
      // expected list.
      for (const std::uint32_t w : pair_words) pairs.push_back({w, 1});
      const std::vector<std::uint32_t> candidates(candidate_words.begin(), candidate_words.end());
      std::vector<std::uint32_t> expected;
      std::set_intersection(pair_words.begin(), pair_words.end(), candidates.begin(), candidates.end(),
                            std::back_inserter(expected));
      for (const RowSource source : {RowSource::kSortedCounts, RowSource::kCounts}) {
        const auto got =
            view(RowMode::kReplace, source, pairs).observed_intersection_controlled(candidates, nullptr);
        ASSERT_TRUE(got.ok());
        EXPECT_EQ(*got, expected);
      }
    }
  }
}

TEST(ZhProbabilityContextView, IntersectsBothRows) {
  const format::Row lower_pairs[] = {{1, 1}, {5, 1}};
  const format::Row context_pairs[] = {{2, 1}, {5, 1}};
  ZhProbabilityContextView context;
  context.lower = std::make_shared<ZhProbabilityRowView>(
      view(RowMode::kInterpolate, RowSource::kSortedCounts, lower_pairs));
  context.context_row = view(RowMode::kReplace, RowSource::kSortedCounts, context_pairs);
  // The result is the union of both rows, cut down to the candidates: 1 and 5 from the lower row,
  // 2 and 5 from the context row, with 5 given once. Word 3 is in neither.
  const std::uint32_t candidates[] = {1, 2, 3, 5};
  EXPECT_THAT(*context.observed_intersection_controlled(candidates, nullptr), ElementsAre(1, 2, 5));
  // The pairs stay in place, so this shows that the mode alone takes the row out.
  context.context_row.mode = RowMode::kAbsent;
  EXPECT_THAT(*context.observed_intersection_controlled(candidates, nullptr), ElementsAre(1, 5));
  context.skip = true;
  EXPECT_THAT(*context.observed_intersection_controlled(candidates, nullptr), IsEmpty());
}

TEST(ZhProbabilityContextView, FactorsTheLowerStep) {
  const format::Row pairs[] = {{4, 1}, {2, 1}};
  const auto interpolating =
      std::make_shared<ZhProbabilityRowView>(view(RowMode::kInterpolate, RowSource::kCounts, pairs));
  const auto replacing =
      std::make_shared<ZhProbabilityRowView>(view(RowMode::kReplace, RowSource::kCounts, pairs));
  struct Case {
    const char* name;
    std::shared_ptr<const ZhProbabilityRowView> lower;
    bool skip;
    bool direct;
    RecentKind kind;
    double weight;
    bool words;
  };
  // The kind tells what happens to a word the lower row does not list. Direct with a replacing row
  // keeps the base, hence identity, yet words 2 and 4 are still reported because their values
  // differ. Backing off from a replacing row, or from none, scales by the floor of 0.15. An
  // interpolating row scales by its own weight of 0.5 and, when backing off, carries the floor
  // too.
  const Case cases[] = {
      {"skip", interpolating, true, true, RecentKind::kIdentity, 0.0, false},
      {"direct, no lower row", nullptr, false, true, RecentKind::kIdentity, 0.0, false},
      {"direct, interpolating", interpolating, false, true, RecentKind::kScaled, 0.5, true},
      {"direct, replacing", replacing, false, true, RecentKind::kIdentity, 0.0, true},
      {"back-off, no lower row", nullptr, false, false, RecentKind::kScaled, 0.15, false},
      {"back-off, interpolating", interpolating, false, false, RecentKind::kScaledWithFloor, 0.5, true},
      {"back-off, replacing", replacing, false, false, RecentKind::kScaled, 0.15, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZhProbabilityContextView context;
    context.lower = c.lower;
    context.skip = c.skip;
    context.direct = c.direct;
    const auto factor = context.factor_recent(nullptr);
    ASSERT_TRUE(factor.ok());
    EXPECT_EQ(factor->kind, c.kind);
    // Identity applies no weight, so the 0.0 in those cases is only a filler.
    if (c.kind != RecentKind::kIdentity) {
      EXPECT_EQ(factor->weight, c.weight);
    }
    EXPECT_EQ(factor->floor_factor, 0.15);
    // The pairs are given as 4, 2, but the observed words must be ascending.
    EXPECT_EQ(factor->observed, c.words ? (WordIds{2, 4}) : WordIds{});
    EXPECT_THAT(factor->second, IsEmpty());
  }
}

TEST(ZhProbabilityContextView, FactorsTheContextRow) {
  const format::Row pairs[] = {{6, 1}};
  ZhProbabilityContextView context;
  EXPECT_FALSE(context.factor_context(nullptr)->interpolated);
  context.context_row = view(RowMode::kInterpolate, RowSource::kSortedCounts, pairs);
  const auto factor = context.factor_context(nullptr);
  EXPECT_TRUE(factor->interpolated);
  EXPECT_EQ(factor->weight, 0.5);
  EXPECT_THAT(factor->observed, ElementsAre(6));
  // Skip also hides the words of a row that is otherwise still set up.
  context.skip = true;
  EXPECT_THAT(context.factor_context(nullptr)->observed, IsEmpty());
}

TEST(MergeSortedWordIds, KeepsEachIdOnce) {
  // Word 2 is repeated within one list and again across the two, and both kinds of repeat must go.
  const std::uint32_t a[] = {1, 2, 2, 5};
  const std::uint32_t b[] = {2, 3};
  EXPECT_THAT(*merge_sorted_word_ids_controlled(a, b, nullptr), ElementsAre(1, 2, 3, 5));
  EXPECT_THAT(*merge_sorted_word_ids_controlled({}, b, nullptr), ElementsAre(2, 3));
}

TEST(ZhProbabilityRowView, EveryOperationStopsOnACancelledToken) {
  ImeQueryToken token;
  token.cancel();
  const format::Row pairs[] = {{1, 1}};
  const std::uint32_t candidates[] = {1};
  // The two sources search in different ways, so each has to look at the token itself.
  for (const RowSource source : {RowSource::kCounts, RowSource::kSortedCounts}) {
    const ZhProbabilityRowView row = view(RowMode::kReplace, source, pairs);
    EXPECT_FALSE(row.probability_controlled(1, 0.5, &token).ok());
    EXPECT_FALSE(row.observed_words_controlled(&token).ok());
    EXPECT_FALSE(row.observed_intersection_controlled(candidates, &token).ok());
  }
  // This context has no rows and so nothing to loop over; the token must be checked even then.
  ZhProbabilityContextView context;
  EXPECT_FALSE(context.probability_controlled(1, 0.5, &token).ok());
  EXPECT_FALSE(context.observed_intersection_controlled(candidates, &token).ok());
  EXPECT_FALSE(context.factor_recent(&token).ok());
  EXPECT_FALSE(context.factor_context(&token).ok());
  EXPECT_FALSE(merge_sorted_word_ids_controlled(candidates, candidates, &token).ok());
}

}  // namespace
}  // namespace ime::zh_probability
