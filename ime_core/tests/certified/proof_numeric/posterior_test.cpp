/*
 * Tests a smoothed probability, (count + prior weight * prior probability) / (prior weight +
 * evidence). Posterior::create validates the weight and the evidence and fixes the denominator,
 * and probability then validates each word against that row. Bad input yields an error with an
 * exact message instead of a number.
 */
#include "certified/proof_numeric/posterior.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace ime::proof_numeric {
namespace {

constexpr double kPersonalPriorWeight = 7.0 / 3.0;

TEST(Posterior, CreateChecksFinitenessThenSignsThenTheSum) {
  struct Case {
    const char* name;
    double prior;
    double evidence;
    const char* error;
  };
  // Both inputs of the last row are finite, but 2e308 exceeds the double range, so the sum needs
  // its own check.
  const Case cases[] = {
      {"zero prior", 0, 5, "domain_error: invalid posterior evidence row"},
      {"negative evidence", 1, -1, "domain_error: invalid posterior evidence row"},
      {"NaN prior", NAN, 1, "domain_error: nonfinite operation/certificate"},
      {"infinite evidence", 1, INFINITY, "domain_error: nonfinite operation/certificate"},
      {"sum overflows", 1e308, 1e308, "domain_error: nonfinite operation/certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Posterior::create(c.prior, c.evidence);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, c.error);
  }
  auto p = Posterior::create(kPersonalPriorWeight, 0);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(std::bit_cast<std::uint64_t>(p->denominator()), 0x4002AAAAAAAAAAABULL);
}

TEST(Posterior, ProbabilityMixesThePriorWithTheWordCount) {
  // Without evidence only the prior is left, and weight * p / weight has to return p exactly.
  const Posterior empty = *Posterior::create(kPersonalPriorWeight, 0);
  EXPECT_EQ(*empty.probability(0.2, 0), 0.2);
  EXPECT_EQ(*empty.probability(1.5, 0), 1.5) << "a prior probability above 1 is not refused";

  const Posterior row = *Posterior::create(kPersonalPriorWeight, 10);
  EXPECT_EQ(row.denominator(), kPersonalPriorWeight + 10);
  // (4 + 0.23333) / 12.33333 is about 0.34324. The exact comparison below also pins the order of
  // the double operations, because another order may round differently.
  const double p = *row.probability(0.1, 4);
  EXPECT_NEAR(p, 0.34324, 1e-5);
  EXPECT_EQ(p, (4 + kPersonalPriorWeight * 0.1) / (kPersonalPriorWeight + 10));
  EXPECT_EQ(*row.probability(0, 10), 10 / (kPersonalPriorWeight + 10));

  struct Case {
    const char* name;
    double p;
    double c;
    const char* error;
  };
  // A count equal to the evidence, 10, is accepted above, so 11 is the first whole count refused.
  // In the last row 1e308 * 7/3 overflows before anything is divided.
  const Case cases[] = {
      {"count above evidence", 0.1, 11, "domain_error: invalid posterior word evidence"},
      {"negative count", 0.1, -1, "domain_error: invalid posterior word evidence"},
      {"negative probability", -0.1, 1, "domain_error: invalid posterior word evidence"},
      {"NaN probability", NAN, 1, "domain_error: nonfinite operation/certificate"},
      {"infinite count", 0.1, INFINITY, "domain_error: nonfinite operation/certificate"},
      {"prior product overflows", 1e308, 1, "domain_error: nonfinite operation/certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = row.probability(c.p, c.c);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, c.error);
  }
}

}  // namespace
}  // namespace ime::proof_numeric
