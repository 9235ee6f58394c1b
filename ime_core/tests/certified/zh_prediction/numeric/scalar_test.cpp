/*
 * Checks that an interval built from a fraction of GMP integers keeps the true quotient between
 * its endpoints, by comparing both with a GMP rational through exact(), and that a zero
 * denominator or a set token yields an error text instead of an interval.
 */
#include "certified/zh_prediction/numeric/scalar.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>

#include "base/query_token.h"
#include "certified/zh_prediction/scaled/exact_bound.h"

namespace ime::zh_prediction::numeric {
namespace {

using scaled::exact;
using scaled::Interval;

TEST(IntervalScalar, IntegerRatioEnclosesTheExactQuotient) {
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  std::mt19937_64 rng(8103);
  for (int i = 0; i < 3000; ++i) {
    mpz_class n = 0;
    mpz_class d = 0;
    const int words = 1 + static_cast<int>(rng() % 4);
    for (int w = 0; w < words; ++w) {
      n = (n << 64) + mpz_class(static_cast<unsigned long>(rng()));
      d = (d << 64) + mpz_class(static_cast<unsigned long>(rng() >> (rng() % 64)));
    }
    n >>= static_cast<unsigned long>(rng() % 200);
    // The added one keeps d positive after a shift that may clear it. n has no such guard: when it
    // ends at 0 the width limit below is 0 too, so both endpoints must be exactly zero.
    d = (d >> static_cast<unsigned long>(rng() % 200)) + 1;
    const auto ratio = Scalar<Interval>::integer_ratio(n, d, arithmetic);
    ASSERT_TRUE(ratio);
    const mpq_class value(n, d);
    ASSERT_LE(exact(ratio->lo), value);
    ASSERT_GE(exact(ratio->hi), value);
    // Both integers lose at most one unit in 2^52, so the width stays small.
    ASSERT_LE(exact(ratio->hi) - exact(ratio->lo), value / (mpz_class(1) << 49));
  }
  const auto exact_small = Scalar<Interval>::integer_ratio(6, 4, arithmetic);
  EXPECT_EQ(*exact_small, *Interval::from_f64_exact(1.5));
}

TEST(IntervalScalar, IntegerRatioRefusesAZeroDenominatorAndASetToken) {
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  // A zero numerator does not rescue a zero denominator.
  EXPECT_EQ(Scalar<Interval>::integer_ratio(0, 0, arithmetic).error().message, "exact_zero_denominator");
  ImeQueryToken token;
  token.cancel();
  Arithmetic cancelled(stats, &token);
  // 1/2 and 1 + 1 are valid inputs, so only the token can cause these errors.
  EXPECT_EQ(Scalar<Interval>::integer_ratio(1, 2, cancelled).error().message, "cancelled");
  EXPECT_EQ(Scalar<Interval>::plus(Interval::one(), Interval::one(), cancelled).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::zh_prediction::numeric
