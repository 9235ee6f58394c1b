/*
 * Tests an upper bound for a sum continued from an already rounded suffix. Suffix::create takes
 * the number of additions, the rounded value and a magnitude, and upper(x) then returns a double
 * no smaller than the exact total with x added. The random test checks this against GMP rationals,
 * which hold every finite double exactly.
 */
#include "certified/proof_numeric/suffix.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace ime::proof_numeric {
namespace {

// For small n this is n times 2^-1074, the spacing of the subnormals.
double units(std::uint64_t n) { return std::bit_cast<double>(n); }

TEST(Suffix, WithoutAdditionsKeepsAnythingAndBoundsByTheArgument) {
  const Suffix s = *Suffix::create(0, NAN, INFINITY);
  EXPECT_TRUE(std::isnan(s.value));
  EXPECT_EQ(s.gamma, 0.0);
  EXPECT_EQ(s.floor, 0.0);
  EXPECT_EQ(*s.upper(-3.5), -3.5);
  EXPECT_EQ(s.upper(INFINITY).error().message, "domain_error: nonfinite operation/certificate");
}

TEST(Suffix, OneAdditionNeverBoundsZeroByZero) {
  const Suffix s = *Suffix::create(1, 0, 0);
  // Slightly above 2^-53, the relative rounding error of one double addition.
  EXPECT_EQ(s.gamma, 1.1102230246251573e-16);
  EXPECT_EQ(s.floor, units(3));
  EXPECT_EQ(*s.upper(0), units(7));
}

TEST(Suffix, CountsMustStayExactAsDoubles) {
  const std::uint64_t limit = std::uint64_t{1} << 52;
  EXPECT_EQ(Suffix::create(limit, 0, 0).error().message, "domain_error: inexact operation count");
  auto largest = Suffix::create(limit - 1, 0, 0);
  ASSERT_TRUE(largest.ok());
  EXPECT_GT(largest->gamma, 0.5);
}

TEST(Suffix, UpperRefusesNonFiniteSums) {
  const Suffix s = *Suffix::create(3, 1e308, 1e308);
  EXPECT_EQ(s.upper(1e308).error().message, "domain_error: nonfinite operation/certificate");
  // create accepts a NaN value even with additions to account for; the refusal comes from upper.
  const Suffix broken = *Suffix::create(2, NAN, 1);
  EXPECT_FALSE(broken.upper(1).ok());
}

// A left-to-right double sum of random terms is always below its bound.
TEST(Suffix, UpperBoundsTheExactSumOfRandomTerms) {
  std::mt19937_64 rng(7102);
  std::uniform_real_distribution<double> term(-1.0, 1.0);
  for (int trial = 0; trial < 2000; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 60);
    double value = 0;
    double magnitude = 0;
    mpq_class exact = 0;
    for (int i = 0; i < n; ++i) {
      // Scaling by 2^-20 to 2^19 mixes very different sizes, so that additions really lose low
      // bits.
      const double t = std::ldexp(term(rng), static_cast<int>(rng() % 40) - 20);
      value += t;
      magnitude += std::fabs(t);
      exact += mpq_class(t);
    }
    const double x = term(rng);
    // The rounded sum of magnitudes, raised well past its own rounding error.
    const Suffix s = *Suffix::create(static_cast<std::uint64_t>(n), value, magnitude * (1 + 1e-12));
    const double bound = *s.upper(x);
    ASSERT_GE(mpq_class(bound), exact + mpq_class(x)) << trial;
    // Without this check a uselessly large bound would pass as well.
    EXPECT_LT(bound - (value + x), 1e-9 * (magnitude + 1)) << "the bound stays tight";
  }
}

}  // namespace
}  // namespace ime::proof_numeric
