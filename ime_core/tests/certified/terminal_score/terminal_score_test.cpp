/*
 * Tests a score adjusted by a short list of additions and subtractions, applied one after another
 * with rounding at each step. A step whose result is not finite ends the calculation with an
 * error. That check belongs to the steps, so an empty list returns its input untouched, even NaN.
 */
#include "certified/terminal_score/terminal_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ime::terminal_score {
namespace {

TEST(TerminalScore, AppliesItsOperationsInOrder) {
  // The flag selects subtraction: 0.0 + 2.5 - 1.0 = 1.5.
  const std::vector<TerminalOperation> ops = {{false, 2.5}, {true, 1.0}};
  const TerminalScore score(ops);
  EXPECT_EQ(score.operation_count(), 2u);
  ASSERT_EQ(score.operations().size(), 2u);
  EXPECT_EQ(score.operations()[1], (TerminalOperation{true, 1.0}));
  EXPECT_EQ(*score.native(0.0), 1.5);
  // Round to nearest after every step: 0.1 + 0.2 - 0.3 is not 0.
  const std::vector<TerminalOperation> rounding = {{false, 0.1}, {false, 0.2}, {true, 0.3}};
  EXPECT_EQ(*TerminalScore(rounding).native(0.0), (0.0 + 0.1 + 0.2) - 0.3);
}

TEST(TerminalScore, WithoutOperationsPassesEvenNonFiniteScores) {
  const TerminalScore empty;
  EXPECT_EQ(*empty.native(INFINITY), INFINITY);
  EXPECT_TRUE(std::isnan(*empty.native(NAN)));
}

TEST(TerminalScore, FailsAsSoonAsAStepLeavesTheFiniteRange) {
  // The first step would reach 2e308 and fails there, although the subtraction would bring the
  // exact result back into range.
  const std::vector<TerminalOperation> overflow = {{false, 1e308}, {true, 1e308}};
  EXPECT_EQ(TerminalScore(overflow).native(1e308).error().message, "domain_error: nonfinite operation/certificate");
  const std::vector<TerminalOperation> add = {{false, 1.0}};
  EXPECT_EQ(TerminalScore(add).native(-INFINITY).error().message, "domain_error: nonfinite operation/certificate");
}

TEST(TerminalScoreDeathTest, MoreThanThreeOperationsIsABuilderFault) {
  const std::vector<TerminalOperation> four(4);
  // The constructor must end the process; the text is matched against its error output.
  EXPECT_DEATH(TerminalScore{four}, "at most three");
}

}  // namespace
}  // namespace ime::terminal_score
