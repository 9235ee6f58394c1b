/*
 * Tests two stages that turn probability bounds into checked score intervals.
 * ProbabilityBounds::into_scores takes upper bounds per word, a default, a global and some for
 * single contexts, and encloses their logarithms with an Envelope, giving ScoreBounds.
 * QueryBounds::create then checks that each default and override interval lies inside the global
 * interval of its word and ties the result to a RecentSource. Both stages require defaults and
 * global to cover the same words, and both stop on a cancelled token.
 */
#include "certified/proof_recent/score_bounds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "certified/proof_numeric/envelope.h"
#include "certified/proof_recent/query_bounds.h"

namespace ime::proof_recent {
namespace {

// The envelope is created once for the suite and shared by its tests, which only read it.
class ScoreBoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    envelope_ = new proof_numeric::Envelope(*proof_numeric::Envelope::create());
  }
  static void TearDownTestSuite() { delete envelope_; }

  Result<ScoreBounds> scores(ProbabilityBounds bounds, double floor = 1e-12,
                             const ImeQueryToken* token = nullptr) {
    // The conversion consumes its input, so the bounds arrive by value and are moved on.
    return std::move(bounds).into_scores(floor, *envelope_, token);
  }
  // The expected intervals come from the same envelope, so they can be compared exactly instead of
  // within a tolerance.
  std::pair<double, double> log_bounds(double a, double b) { return *envelope_->bounds(a, b); }

  static proof_numeric::Envelope* envelope_;
};

// A static member needs this definition outside the class; SetUpTestSuite fills it before the
// first test.
proof_numeric::Envelope* ScoreBoundsTest::envelope_ = nullptr;

TEST_F(ScoreBoundsTest, EmptyMapsGiveEmptyMaps) {
  auto result = scores({});
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(result->defaults.empty() && result->overrides.empty() && result->global.empty());
  EXPECT_EQ(result->log_evaluations, 0u);
}

TEST_F(ScoreBoundsTest, ProbabilitiesBecomeLogIntervalsAboveTheFloor) {
  ProbabilityBounds bounds;
  // A probability of 0 has no logarithm, so it is lifted to the floor and both ends become the
  // enclosure of log(1e-12).
  bounds.defaults = {{4, 0.0}};
  bounds.global = {{4, 0.3}};
  bounds.recent = {{{std::nullopt, 4}, 0.2}, {{9, 4}, 0.25}};
  auto result = scores(std::move(bounds));
  ASSERT_TRUE(result.ok()) << result.error().message;
  const auto floor = log_bounds(1e-12, 1e-12);
  EXPECT_EQ(result->defaults.at(4), (ScoreInterval{floor.first, floor.second}));
  // The enclosure is strictly wider than the rounded logarithm on both sides.
  EXPECT_LT(floor.first, std::log(1e-12));
  EXPECT_GT(floor.second, std::log(1e-12));
  const auto global = log_bounds(1e-12, 0.3);
  EXPECT_EQ(result->global.at(4), (ScoreInterval{global.first, global.second}));
  // For a single context the interval also starts at the floor and ends at its own bound, 0.2, not
  // at the global 0.3.
  const auto absent = log_bounds(1e-12, 0.2);
  EXPECT_EQ(result->overrides.at({std::nullopt, 4}), (ScoreInterval{absent.first, absent.second}));
  // An absent context sorts before every real one, as std::optional orders its empty state first.
  EXPECT_EQ(result->overrides.begin()->first, (ContextWord{std::nullopt, 4}));
  // One default, one global and two recent bounds with two ends each make eight evaluations; equal
  // ends are not merged.
  EXPECT_EQ(result->log_evaluations, 8u);
}

TEST_F(ScoreBoundsTest, RefusesInconsistentMaps) {
  struct Case {
    const char* name;
    ProbabilityBounds bounds;
    double floor;
    const char* message;
  };
  // The braces fill defaults, recent and global in that order. Each row breaks one rule: every
  // bound is finite and nonnegative, no default or recent bound exceeds the global one of its
  // word, and the floor is positive and finite. Infinity is reported as nonfinite and not as a
  // reversed pair, although an infinite default also exceeds its global bound.
  const Case cases[] = {
      {"default above global",
       {{{1, 0.5}}, {}, {{1, 0.4}}},
       1e-12,
       "domain_error: reversed global/default probability bounds"},
      {"negative default",
       {{{1, -0.1}}, {}, {{1, 0.4}}},
       1e-12,
       "domain_error: negative default probability bound"},
      {"default without global", {{{1, 0.1}}, {}, {{2, 0.4}}}, 1e-12, "missing global probability bound"},
      {"infinite default",
       {{{1, INFINITY}}, {}, {{1, 0.4}}},
       1e-12,
       "domain_error: nonfinite operation/certificate"},
      {"infinite global",
       {{{1, 0.1}}, {}, {{1, INFINITY}}},
       1e-12,
       "domain_error: nonfinite operation/certificate"},
      {"global without default",
       {{{1, 0.1}}, {}, {{1, 0.4}, {2, 0.4}}},
       1e-12,
       "incomplete probability-bound vocabulary"},
      {"recent outside",
       {{{1, 0.1}}, {{{3, 2}, 0.1}}, {{1, 0.4}}},
       1e-12,
       "recent bound word outside complete domain"},
      {"negative recent",
       {{{1, 0.1}}, {{{3, 1}, -1.0}}, {{1, 0.4}}},
       1e-12,
       "domain_error: negative recent probability bound"},
      {"recent above global",
       {{{1, 0.1}}, {{{3, 1}, 0.5}}, {{1, 0.4}}},
       1e-12,
       "domain_error: reversed global/recent probability bounds"},
      {"zero floor", {{{1, 0.1}}, {}, {{1, 0.4}}}, 0.0, "domain_error: nonpositive probability floor"},
      {"infinite floor",
       {{{1, 0.1}}, {}, {{1, 0.4}}},
       INFINITY,
       "domain_error: nonfinite operation/certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = scores(c.bounds, c.floor);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST_F(ScoreBoundsTest, StopsWhenCancelled) {
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(scores({{{1, 0.1}}, {}, {{1, 0.4}}}, 1e-12, &token).error().message, "cancelled");
}

TEST(ScoreBounds, EncloseGlobalWidensOrInserts) {
  ScoreBounds bounds;
  bounds.global[1] = {-3, -1};
  bounds.enclose_global(1, -5, -4);
  // The result is the hull of both intervals, so the gap between -4 and -3 becomes part of it.
  EXPECT_EQ(bounds.global.at(1), (ScoreInterval{-5, -1}));
  bounds.enclose_global(2, -2, 0);
  EXPECT_EQ(bounds.global.at(2), (ScoreInterval{-2, 0}));
  // NaN ends give way to the new interval instead of spreading into the result.
  bounds.global[3] = {NAN, NAN};
  bounds.enclose_global(3, -7, -6);
  EXPECT_EQ(bounds.global.at(3), (ScoreInterval{-7, -6}));
}

class QueryBoundsTest : public ::testing::Test {
 protected:
  Result<QueryBounds> create(ScoreBounds bounds, const ImeQueryToken* token = nullptr) {
    return QueryBounds::create(source_, std::move(bounds), token);
  }
  // GoogleTest builds a new fixture for each test, so every test has its own source, and it
  // outlives the query made from it.
  RecentSource source_ = *RecentSource::create({0.5, 0.5}, 0xFFFFFFFF, {}, nullptr);
};

TEST_F(QueryBoundsTest, KeepsDefaultsAndOverridesOfTheSource) {
  ScoreBounds bounds;
  bounds.defaults = {{0, {-3, -1}}};
  bounds.global = {{0, {-4, 0}}};
  bounds.overrides = {{{1, 0}, {-4, 0}}};
  bounds.log_evaluations = 6;
  auto query = create(bounds);
  ASSERT_TRUE(query.ok()) << query.error().message;
  // The addresses are compared: the query refers to the caller's source and holds no copy, so that
  // source must stay alive as long as the query.
  EXPECT_EQ(&query->source(), &source_);
  EXPECT_EQ(query->defaults(), bounds.defaults);
  EXPECT_EQ(query->overrides(), bounds.overrides);
  EXPECT_EQ(query->log_evaluations(), 6u);
}

TEST_F(QueryBoundsTest, RefusesIntervalsOutsideTheirGlobal) {
  struct Case {
    const char* name;
    ScoreBounds bounds;
    const char* message;
  };
  // The braces fill defaults, overrides, global and the evaluation count. In the first row the
  // default starts at -3, below the global start of -2; in the override row the end 1 lies above
  // the global end 0. Touching the global ends is allowed, as the override in the test above
  // equals its global interval.
  const Case cases[] = {
      {"default outside",
       {{{0, {-3, -1}}}, {}, {{0, {-2, 0}}}, 0},
       "domain_error: global score interval excludes default"},
      {"reversed default", {{{0, {-1, -3}}}, {}, {{0, {-4, 0}}}, 0}, "domain_error: reversed score interval"},
      {"reversed global", {{{0, {-3, -1}}}, {}, {{0, {0, -4}}}, 0}, "domain_error: reversed score interval"},
      {"nan default",
       {{{0, {NAN, -1}}}, {}, {{0, {-4, 0}}}, 0},
       "domain_error: nonfinite operation/certificate"},
      {"missing global", {{{0, {-3, -1}}}, {}, {{1, {-4, 0}}}, 0}, "missing global score interval"},
      {"extra global",
       {{{0, {-3, -1}}}, {}, {{0, {-4, 0}}, {1, {-4, 0}}}, 0},
       "incomplete score-bound vocabulary"},
      {"override outside domain",
       {{{0, {-3, -1}}}, {{{1, 5}, {-3, -1}}}, {{0, {-4, 0}}}, 0},
       "score override outside complete domain"},
      {"override outside global",
       {{{0, {-3, -1}}}, {{{1, 0}, {-3, 1}}}, {{0, {-4, 0}}}, 0},
       "domain_error: global score interval excludes override"},
      {"reversed override",
       {{{0, {-3, -1}}}, {{{1, 0}, {-1, -3}}}, {{0, {-4, 0}}}, 0},
       "domain_error: reversed score interval"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = create(c.bounds);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, c.message);
  }
  ImeQueryToken token;
  token.cancel();
  // Even empty bounds report the cancellation, so the token is looked at when there is nothing to
  // check.
  EXPECT_EQ(create({}, &token).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::proof_recent
