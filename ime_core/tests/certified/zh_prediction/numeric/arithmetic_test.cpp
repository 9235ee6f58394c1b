/*
 * Pins down the big-integer steps: a demand in bits is checked against max_bits_limit, the widest
 * one admitted stays in max_bits, and a failure comes back as a named error in place of a value.
 * Each test owns its ExactStats and shares it with the Arithmetic built on it, so it can read the
 * counters or change the limit between calls. Only the last test passes a token, already
 * cancelled; the others pass none.
 */
#include "certified/zh_prediction/numeric/arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/query_token.h"

namespace ime::zh_prediction::numeric {
namespace {

mpz_class power_of_two(unsigned long exponent) { return mpz_class(1) << exponent; }

TEST(Arithmetic, AdmitsADemandEqualToTheLimitAndRefusesOneMore) {
  ExactStats stats;
  stats.max_bits_limit = 100;
  Arithmetic arithmetic(stats, nullptr);
  ASSERT_TRUE(arithmetic.bound(100));
  EXPECT_EQ(stats.max_bits, 100u);

  // A fresh ExactStats shows that a refused demand leaves no trace: max_bits stays 0 here, while
  // the one above already holds 100.
  ExactStats fresh;
  fresh.max_bits_limit = 100;
  Arithmetic limited(fresh, nullptr);
  const Status refused = limited.bound(101);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "budget_exceeded_exact_bits");
  EXPECT_EQ(fresh.max_bits, 0u);
}

TEST(Arithmetic, SumNeedsOneBitMoreThanTheLargerOperand) {
  ExactStats stats;
  stats.max_bits_limit = 64;
  Arithmetic arithmetic(stats, nullptr);
  // Both operands are 64 one-bits, and their sum 2^65 - 2 takes 65 bits. Raising the limit on the
  // same stats is enough for the second call, so the limit has to be read at each call.
  const mpz_class full = power_of_two(64) - 1;
  const auto sum = arithmetic.sum(full, full);
  ASSERT_FALSE(sum);
  EXPECT_EQ(sum.error().message, "budget_exceeded_exact_bits");
  stats.max_bits_limit = 65;
  ASSERT_TRUE(arithmetic.sum(full, full));
  EXPECT_EQ(stats.max_bits, 65u);
}

TEST(Arithmetic, ZeroOperandsAvoidTheWideDemand) {
  ExactStats stats;
  stats.max_bits_limit = 10;
  Arithmetic arithmetic(stats, nullptr);
  // product(0, x) admits only bits(x); the sum of the bit lengths is never asked.
  const auto product = arithmetic.product(0, 1000);
  ASSERT_TRUE(product);
  EXPECT_EQ(*product, 0);
  EXPECT_EQ(stats.max_bits, 10u);
  // For a nonzero value this shift count would overflow the bit count, so zero has to be answered
  // before the two are added.
  const auto shifted = arithmetic.shift_left(0, std::numeric_limits<std::uint64_t>::max());
  ASSERT_TRUE(shifted);
  EXPECT_EQ(*shifted, 0);
  const auto too_wide = arithmetic.product(1000, 1000);  // 10 + 10 bits
  ASSERT_FALSE(too_wide);
  EXPECT_EQ(too_wide.error().message, "budget_exceeded_exact_bits");
}

TEST(Arithmetic, BitCountsBeyondSixtyFourBitsOverflow) {
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  // 3 has two bits, and 2 + (2^64 - 2) = 2^64 is one more than a 64-bit count can hold.
  const auto shifted = arithmetic.shift_left(3, std::numeric_limits<std::uint64_t>::max() - 1);
  ASSERT_FALSE(shifted);
  EXPECT_EQ(shifted.error().message, "exact_bit_count_overflow");
}

TEST(Arithmetic, ComputesWhatGmpComputes) {
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  const mpz_class a = (power_of_two(200) - 7) * 3;
  const mpz_class b = power_of_two(90) + 12345;
  EXPECT_EQ(*arithmetic.product(a, b), a * b);
  EXPECT_EQ(*arithmetic.sum(a, b), a + b);
  EXPECT_EQ(*arithmetic.shift_left(b, 17), b * power_of_two(17));
  EXPECT_EQ(*arithmetic.divide(a, b), a / b);
  EXPECT_EQ(*arithmetic.gcd(a * 6, b * 6), gcd(a, b) * 6);
  EXPECT_EQ(*arithmetic.copy_integer(a), a);
  EXPECT_EQ(stats.gcd_ops, 1u);
  EXPECT_EQ(stats.max_bits, 293u);  // the product: bits(a) + bits(b) = 202 + 91
  const auto by_zero = arithmetic.divide(a, 0);
  ASSERT_FALSE(by_zero);
  EXPECT_EQ(by_zero.error().message, "exact_zero_denominator");
}

TEST(Arithmetic, EveryStepStopsOnceTheTokenIsSet) {
  ImeQueryToken token;
  token.cancel();
  ExactStats stats;
  Arithmetic arithmetic(stats, &token);
  EXPECT_EQ(arithmetic.bound(1).error().message, "cancelled");
  EXPECT_EQ(arithmetic.copy_integer(5).error().message, "cancelled");
  EXPECT_EQ(arithmetic.gcd(4, 6).error().message, "cancelled");
  // The zero shortcuts of product and shift_left still come after the token check, and so does the
  // zero-divisor error of divide below.
  EXPECT_EQ(arithmetic.product(0, 6).error().message, "cancelled");
  EXPECT_EQ(arithmetic.sum(4, 6).error().message, "cancelled");
  EXPECT_EQ(arithmetic.shift_left(0, 6).error().message, "cancelled");
  EXPECT_EQ(arithmetic.divide(4, 0).error().message, "cancelled");
  EXPECT_EQ(stats.gcd_ops, 0u);
  EXPECT_EQ(stats.max_bits, 0u);
}

}  // namespace
}  // namespace ime::zh_prediction::numeric
