/*
 * Checks how a row turns a base probability into an estimate, and how a context chains two such
 * rows. The base goes through the lower row first, and the result becomes the base of the context
 * row. The flags choose whether the rows are skipped and whether a word unknown to the lower row
 * keeps its base or drops to a floor. A last test compares the owned rows with views over raw
 * counts.
 */
#include "data/zh_probability/probability_row.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/zh_probability/probability_row_view.h"

namespace ime::zh_probability {
namespace {

ZhProbabilityRow row(RowMode mode, double weight, std::unordered_map<std::uint32_t, double> probabilities) {
  return ZhProbabilityRow{mode, weight, std::move(probabilities)};
}

TEST(ZhProbabilityRow, EstimatesByMode) {
  // Replace ignores the weight and returns 0.125 for word 7. Interpolate gives 0.5 * 0.25 + 0.125
  // = 0.25, and 0.125 for word 8, which adds nothing.
  const ZhProbabilityRow replace = row(RowMode::kReplace, 0.25, {{7, 0.125}});
  const ZhProbabilityRow interpolate = row(RowMode::kInterpolate, 0.25, {{7, 0.125}});
  EXPECT_EQ(replace.probability(7, 0.5), 0.125);
  EXPECT_EQ(replace.probability(8, 0.5), 0.5) << "the base passes where the row has no estimate";
  EXPECT_EQ(interpolate.probability(7, 0.5), 0.5 * 0.25 + 0.125);
  EXPECT_EQ(interpolate.probability(8, 0.5), 0.5 * 0.25);
}

// Every path of the context probability against the formula written out.
TEST(ZhProbabilityContext, BacksOffAsTheFlagsSay) {
  const double x = 0.3;
  const auto lower_replace = std::make_shared<const ZhProbabilityRow>(row(RowMode::kReplace, 0, {{1, 0.2}}));
  const auto lower_interp =
      std::make_shared<const ZhProbabilityRow>(row(RowMode::kInterpolate, 0.6, {{1, 0.2}}));
  const ZhProbabilityRow context_interp = row(RowMode::kInterpolate, 0.7, {{2, 0.05}});
  const ZhProbabilityRow context_replace = row(RowMode::kReplace, 0, {{2, 0.05}});
  // A default row leaves the base as it is, so cases using it show the lower step alone.
  const ZhProbabilityRow absent;

  struct Case {
    const char* name;
    ZhProbabilityContext context;
    std::uint32_t word;
    double expected;
  };
  // The flags are skip, then direct. In the second case word 1 gets 0.3 * 0.6 + 0.2 = 0.38 from
  // the lower row, then 0.38 * 0.7 = 0.266, as the context row does not list it. Without direct,
  // word 9 drops to 0.15 * 0.3 = 0.045, which the context row may scale again.
  const Case cases[] = {
      {"skip passes the base", {context_interp, lower_interp, true, true}, 1, x},
      {"direct: lower then context", {context_interp, lower_interp, false, true}, 1, (x * 0.6 + 0.2) * 0.7},
      {"direct: context only", {context_interp, nullptr, false, true}, 2, x * 0.7 + 0.05},
      {"direct: lower only", {absent, lower_interp, false, true}, 2, x * 0.6},
      {"back-off: replace row with the word", {absent, lower_replace, false, false}, 1, 0.2},
      {"back-off: replace row without the word gives the floor",
       {absent, lower_replace, false, false},
       9,
       0.15 * x},
      {"back-off: interpolated row gets the base", {absent, lower_interp, false, false}, 9, x * 0.6},
      {"back-off: no lower row", {context_replace, nullptr, false, false}, 9, 0.15 * x},
      {"back-off: then the context row", {context_interp, lower_replace, false, false}, 9, (0.15 * x) * 0.7},
      {"back-off: context row replaces", {context_replace, lower_replace, false, false}, 2, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact equality: the expected formulas must keep the order of operations of the code, or
    // rounding may differ in the last bit.
    EXPECT_EQ(c.context.probability(c.word, x), c.expected);
  }
}

TEST(ZhProbabilityContext, AZeroLowerEstimateFallsToTheFloorAndAZeroBaseStaysZero) {
  // Word 1 is listed, but with 0.0, and is still treated as unknown: 0.15 * 0.4 = 0.06.
  const auto zero = std::make_shared<const ZhProbabilityRow>(row(RowMode::kReplace, 0, {{1, 0.0}}));
  const ZhProbabilityContext context{ZhProbabilityRow{}, zero, false, false};
  EXPECT_EQ(context.probability(1, 0.4), 0.15 * 0.4);
  EXPECT_EQ(context.probability(1, 0.0), 0.0);
}

// The borrowed form over the same numbers gives the same bits.
TEST(ZhProbabilityContext, TheBorrowedFormAgrees) {
  const format::Row lower_pairs[] = {{1, 3}, {4, 5}};
  const format::Row context_pairs[] = {{2, 7}};
  auto lower_view = std::make_shared<ZhProbabilityRowView>();
  lower_view->mode = RowMode::kInterpolate;
  lower_view->weight = 0.35;
  lower_view->source = RowSource::kSortedCounts;
  lower_view->pairs = lower_pairs;
  lower_view->total = 1000;
  lower_view->scale = 0.5;
  ZhProbabilityContextView view;
  view.lower = lower_view;
  view.context_row.mode = RowMode::kInterpolate;
  view.context_row.weight = 0.9;
  view.context_row.source = RowSource::kSortedCounts;
  view.context_row.pairs = context_pairs;
  view.context_row.total = 1000;
  view.direct = true;

  ZhProbabilityContext owned;
  // Each count is divided by the total and then multiplied by the scale, in the order the view
  // uses, to get equal bits. The context view sets no scale, hence the 1.0 below.
  owned.lower = std::make_shared<const ZhProbabilityRow>(
      row(RowMode::kInterpolate, 0.35, {{1, 3.0 / 1000 * 0.5}, {4, 5.0 / 1000 * 0.5}}));
  owned.context_row = row(RowMode::kInterpolate, 0.9, {{2, 7.0 / 1000 * 1.0}});
  owned.direct = true;
  for (const std::uint32_t word : {0u, 1u, 2u, 4u}) {
    SCOPED_TRACE(word);
    const auto borrowed = view.probability_controlled(word, 0.0123, nullptr);
    ASSERT_TRUE(borrowed.ok());
    EXPECT_EQ(*borrowed, owned.probability(word, 0.0123));
  }
}

}  // namespace
}  // namespace ime::zh_probability
