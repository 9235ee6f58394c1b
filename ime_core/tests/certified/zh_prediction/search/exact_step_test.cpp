/*
 * Tests the step that settles by exact arithmetic what intervals cannot order. The fixture lists
 * two candidates with the same wide interval and a character source with fixed probabilities, and
 * choose passes them to run with an optional frontier. The tests check the winner and its recorded
 * proof, the strict comparison with the frontier, and that an arithmetic error ends the step.
 */
#include "certified/zh_prediction/search/exact_step.h"

#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "certified/zh_prediction/exact/rank.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/numeric/rational.h"

namespace ime::zh_prediction::search {
namespace {

using kernel::Host;
using numeric::Arithmetic;
using numeric::ExactStats;
using numeric::Rational;
using scaled::Interval;

// Each character has one probability whatever precedes it: 中 1/2, 国 1/4.
class FixedCharacters final : public exact::CharacterSource {
 public:
  Result<Rational> exact_character(const Host&, char32_t character, kernel::QCache&,
                                   Arithmetic& arithmetic) override {
    // Any character other than 中 gets 1/4. The value depends on neither the host nor the cache, so
    // the exact gains are known in advance.
    return Rational::ratio(1, character == U'中' ? 2 : 4, arithmetic);
  }
};

Interval point(double x) { return *Interval::from_f64_exact(x); }

// Two one-character candidates whose intervals overlap everywhere, so that
// only their exact ranks (gains 1/2 for 中, 1/4 for 国) order them.
class ExactStep : public ::testing::Test {
 protected:
  Result<std::optional<ExactChoice>> choose(const std::optional<scaled::Bound>& frontier) {
    const Interval wide = {point(0.125).lo, point(1.0).hi};
    // The weaker candidate comes first, so a step that just kept the first entry would fail.
    // Listed holds pointers to the fixture's candidates, which outlive the call.
    const std::vector<Listed> listed = {{&guo, wide}, {&zhong, wide}};
    return run(listed, evaluator, characters, host, {}, frontier, arithmetic, counters);
  }

  Candidate guo{"国", {}, {point(0.125).lo, point(1.0).hi}, {point(0.125).lo, point(1.0).hi}};
  Candidate zhong{"中", {}, {point(0.125).lo, point(1.0).hi}, {point(0.125).lo, point(1.0).hi}};
  Host host = *Host::from_text("", false);
  exact::Evaluator evaluator;
  FixedCharacters characters;
  // Declared before arithmetic, which is constructed from it. A limit set here later still applies
  // to that arithmetic, and the error test depends on this.
  ExactStats stats;
  Arithmetic arithmetic{stats, nullptr};
  SearchCounters counters;
};

TEST_F(ExactStep, ChoosesTheExactWinnerAndRecordsTheComparison) {
  const auto chosen = choose(std::nullopt);
  ASSERT_TRUE(chosen) << chosen.error().message;
  ASSERT_TRUE(*chosen);
  EXPECT_EQ((*chosen)->listed, 1u);
  EXPECT_EQ((*chosen)->proof.rank.gain, *Rational::ratio(1, 2, arithmetic));
  ASSERT_EQ((*chosen)->proof.comparisons.size(), 1u);
  // The best candidate so far stands on the left and the challenger on the right, so "less" means
  // that 中 takes over from 国.
  const exact::Comparison& comparison = (*chosen)->proof.comparisons[0];
  EXPECT_EQ(comparison.left, "国");
  EXPECT_EQ(comparison.right, "中");
  EXPECT_EQ(comparison.order, std::strong_ordering::less);
  EXPECT_EQ(comparison.deciding_key, exact::DecidingKey::kGain);
  EXPECT_EQ(counters.exact_steps, 1u);
  EXPECT_EQ(counters.unproven_comparisons, 1u);
}

TEST_F(ExactStep, AcceptsOnlyAnExactGainStrictlyAboveTheFrontier) {
  struct Case {
    const char* name;
    double frontier;
    bool accepted;
  };
  // The winner's gain is exactly 1/2. Equality is refused because something still unexplored could
  // reach the same gain and win on a later key. The three values are exact in binary, so the
  // middle case is a true tie.
  const Case cases[] = {
      {"below", 0.375, true},
      {"equal", 0.5, false},
      {"above", 0.75, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chosen = choose(point(c.frontier).lo);
    ASSERT_TRUE(chosen) << chosen.error().message;
    // A refusal is an empty optional in a successful result, which tells the caller to search on.
    EXPECT_EQ(chosen->has_value(), c.accepted);
  }
}

TEST_F(ExactStep, EvaluatorErrorsEndTheStep) {
  // One bit is too few for the ranks, and the step has to report that instead of returning no
  // choice.
  stats.max_bits_limit = 1;
  const auto chosen = choose(std::nullopt);
  ASSERT_FALSE(chosen);
  EXPECT_EQ(chosen.error().message, "budget_exceeded_exact_bits");
}

}  // namespace
}  // namespace ime::zh_prediction::search
