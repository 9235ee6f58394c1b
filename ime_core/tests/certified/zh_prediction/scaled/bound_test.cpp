/*
 * Checks arithmetic on bounds, each a 53-bit significand with a 64-bit binary exponent, against
 * exact GMP rationals. Hand-picked cases cover splitting doubles, display, ordering, carries and
 * tiny operands. A seeded random run then feeds operand pairs to the directed operations and asks
 * whether each result is the nearest bound on the requested side. Results whose exponents leave
 * the 64-bit range must stop the process.
 */
#include "certified/zh_prediction/scaled/bound.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "exact_bound.h"

namespace ime::zh_prediction::scaled {
namespace {

constexpr std::int64_t kMaxExponent = std::numeric_limits<std::int64_t>::max();

// Moves the top set bit u of the significand to bit 52 and adds u to the exponent. The smallest
// subnormal has parts 1 and -1074, so u is 0 and the result is SIG_MIN with exponent -1074. x must
// be positive and finite, since zero has no top bit and a bad value has no parts.
Bound of(double x) {
  const auto parts = *dyadic_parts(x);
  const int u = 63 - std::countl_zero(parts.significand);
  return bound(parts.significand << (52 - u), parts.exponent + u);
}

// One unit in the last place above and below a non-zero bound.
mpq_class unit_above(const Bound& b) { return exact(bound(SIG_MIN, b.exponent2 - 52)); }
// At a power of two the neighbour below lies in the next lower binade, where the spacing is half
// as wide: 1.0 has a gap of 2^-52 above but 2^-53 below.
mpq_class unit_below(const Bound& b) {
  return b.significand() == SIG_MIN ? exact(bound(SIG_MIN, b.exponent2 - 53)) : unit_above(b);
}

// r is the exact value rounded in the given direction to 53 bits.
::testing::AssertionResult correctly_rounded(const Bound& r, const mpq_class& value, bool up) {
  const mpq_class got = exact(r);
  // Zero has no last place to measure with, and it is right only for an exact zero: a non-zero
  // value must never round to it, even downwards.
  if (r.is_zero()) {
    if (value == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "zero for a non-zero value";
  }
  // Being on the correct side is not enough; one step back towards the value must cross it. For 1
  // + 2^-64 rounded up, 1 + 2^-52 passes because one unit less gives 1, which is below the value.
  const bool ok = up ? (got >= value && got - unit_below(r) < value) : (got <= value && value < got + unit_above(r));
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << r.display() << " is not " << (up ? "the ceiling" : "the floor");
}

TEST(DyadicParts, SplitsNonNegativeDoublesExactly) {
  struct Case {
    const char* name;
    double x;
    DyadicParts expected;
  };
  // Subnormals keep their short significand at exponent -1074 and are not normalised here. 0.75 is
  // 3 * 2^51 * 2^-53.
  const Case cases[] = {
      {"-0", -0.0, {0, 0}},
      {"+0", 0.0, {0, 0}},
      {"smallest subnormal", std::bit_cast<double>(std::uint64_t{1}), {1, -1074}},
      {"largest subnormal", std::bit_cast<double>(SIG_MIN - 1), {SIG_MIN - 1, -1074}},
      {"1", 1.0, {SIG_MIN, -52}},
      {"0.75", 0.75, {3 * (SIG_MIN >> 1), -53}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(*dyadic_parts(c.x), c.expected);
  }
  // -0 counts as zero, yet the smallest negative subnormal is already refused.
  for (double bad : std::initializer_list<double>{-1.0, -std::bit_cast<double>(std::uint64_t{1}), NAN, INFINITY}) {
    EXPECT_EQ(dyadic_parts(bad).error().message, "invalid_nonnegative_finite_dyadic");
  }
}

TEST(Bound, DisplaysHexSignificandAndDecimalExponent) {
  struct Case {
    Bound b;
    const char* expected;
  };
  // The exponent belongs to the leading 1, not to the last bit: 3/32 is 1.5 * 2^-4. The last two
  // rows reach both ends of the 64-bit exponent range.
  const Case cases[] = {
      {Bound::zero(), "0"},
      {of(1.0), "0x1.0000000000000p0"},
      {of(3.0 / 32), "0x1.8000000000000p-4"},
      {bound(SIG_LIMIT - 1, kMaxExponent), "0x1.fffffffffffffp9223372036854775807"},
      {bound(SIG_MIN + 1, std::numeric_limits<std::int64_t>::min()), "0x1.0000000000001p-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.b.display(), c.expected);
  // SIG_LIMIT itself is outside the range, SIG_MIN inside it.
  EXPECT_EQ(Bound::validation_bound(SIG_LIMIT, 0).error().message, "invalid_diagnostic_significand");
  EXPECT_EQ(Bound::validation_bound(SIG_MIN - 1, 0).error().message, "invalid_diagnostic_significand");
}

TEST(Bound, OrdersZeroFirstThenByExponentThenMantissa) {
  EXPECT_LT(Bound::zero(), bound(SIG_MIN, std::numeric_limits<std::int64_t>::min()));
  EXPECT_LT(bound(SIG_LIMIT - 1, 4), bound(SIG_MIN, 5));
  EXPECT_LT(bound(SIG_MIN, 5), bound(SIG_MIN + 1, 5));
  EXPECT_EQ(Bound::zero(), Bound::zero());
  EXPECT_EQ(of(2.0), bound(SIG_MIN, 1));
}

TEST(Bound, AddingATinyValueRoundsToTheNeighbours) {
  const Bound one = of(1.0);
  const Bound tiny = bound(SIG_MIN, -64);
  // 1 + 2^-64 lies strictly between 1 and its upper neighbour, so the direction alone decides.
  // Swapping the operands must not change the answer.
  EXPECT_EQ(Bound::add_directed(one, tiny, false).display(), "0x1.0000000000000p0");
  EXPECT_EQ(Bound::add_directed(one, tiny, true).display(), "0x1.0000000000001p0");
  EXPECT_EQ(Bound::add_directed(tiny, one, true).display(), "0x1.0000000000001p0");
  // Far beyond 63 binary orders.
  const Bound far = bound(SIG_MIN, -1000);
  EXPECT_EQ(Bound::add_directed(one, far, false), one);
  EXPECT_EQ(Bound::sub_nonnegative_directed(one, far, true), one);
  // Rounding down may not drop the tiny operand: the result is 1 - 2^-53, the neighbour just below
  // 1.
  EXPECT_EQ(Bound::sub_nonnegative_directed(one, far, false).display(), "0x1.fffffffffffffp-1");
}

TEST(Bound, RoundingUpTheAllOnesSignificandCarriesIntoTheExponent) {
  const Bound top = bound(SIG_LIMIT - 1, 7);
  // top is 2^8 - 2^-45, so its next larger bound is 2^8 and the mantissa must wrap to 1 with the
  // exponent raised by one.
  const Bound carried = Bound::add_directed(top, bound(SIG_MIN, -100), true);
  EXPECT_EQ(carried.mantissa, 1.0);
  EXPECT_EQ(carried.exponent2, 8);
  EXPECT_GT(carried, top);
  EXPECT_EQ(carried.display(), "0x1.0000000000000p8");
  // Here the operands are 57 binary orders apart instead of 107, so the same carry is tested below
  // the 63-order shortcut.
  const Bound sum = Bound::add_directed(top, bound(SIG_MIN, -50), true);
  EXPECT_EQ(sum, carried);
  EXPECT_EQ(Bound::add_directed(top, bound(SIG_MIN, -50), false), top);
}

TEST(Bound, DivisionIsExactOrOneUnitApart) {
  const Bound one = of(1.0);
  const Bound three = of(3.0);
  const Bound down = Bound::div_directed(one, three, false);
  const Bound up = Bound::div_directed(one, three, true);
  // 1/3 has no finite binary form, so floor and ceiling must be adjacent. An exact quotient must
  // be the same both ways.
  EXPECT_EQ(up.exponent2, down.exponent2);
  EXPECT_EQ(up.significand(), down.significand() + 1);
  EXPECT_EQ(Bound::div_directed(one, one, true), one);
  EXPECT_EQ(Bound::div_directed(three, three, false), one);
  EXPECT_TRUE(Bound::div_directed(Bound::zero(), three, true).is_zero());
}

TEST(Bound, EstimateLnFollowsTheExponent) {
  EXPECT_EQ(Bound::zero().estimate_ln(), -INFINITY);
  EXPECT_EQ(of(1.0).estimate_ln(), 0.0);
  // 2^10000 is far beyond a double, so the estimate has to combine exponent and mantissa instead
  // of converting the value first.
  EXPECT_NEAR(bound(SIG_MIN + (SIG_MIN >> 1), 10000).estimate_ln(), 10000 * std::log(2.0) + std::log(1.5), 1e-9);
}

// Random operands with significands near both ends of their range and
// exponent gaps on both sides of the 63-order shortcut.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

  Bound next(std::int64_t base) {
    const std::uint64_t pick = rng_() % 16;
    if (pick == 0) return Bound::zero();
    std::uint64_t significand = SIG_MIN + (rng_() & (SIG_MIN - 1));
    // The low end, the all-ones end and runs of leading ones are drawn on purpose, because uniform
    // bits would hardly ever reach these carry and borrow cases.
    if (pick == 1) significand = SIG_MIN + rng_() % 4;
    if (pick == 2) significand = SIG_LIMIT - 1 - rng_() % 4;
    if (pick == 3) significand = SIG_MIN | (~std::uint64_t{0} << (rng_() % 52) & (SIG_MIN - 1));
    const std::int64_t gaps[] = {0, 1, 52, 53, 62, 63, 64, 65};
    std::int64_t exponent = base + static_cast<std::int64_t>(rng_() % 81) - 40;
    // Half of the draws lie at a listed distance below base. When the other operand sits at base
    // itself, the pair hits a gap such as 63 or 64 exactly.
    if (rng_() % 2 == 0) exponent = base - gaps[rng_() % 8];
    return bound(significand, exponent);
  }

 private:
  std::mt19937_64 rng_;
};

TEST(Bound, DirectedOperationsRoundExactRationalResultsCorrectly) {
  OperandSource source(8103);
  for (int i = 0; i < 150'000; ++i) {
    const Bound a = source.next(0);
    const Bound b = source.next(0);
    const mpq_class qa = exact(a);
    const mpq_class qb = exact(b);
    // Subtraction stops at zero, so the reference does too. The explicit mpq_class gives both
    // branches one type, as qa - qb is a GMP expression object.
    const mpq_class difference = qa > qb ? mpq_class(qa - qb) : mpq_class(0);
    for (bool up : {false, true}) {
      ASSERT_TRUE(correctly_rounded(Bound::add_directed(a, b, up), qa + qb, up)) << a.display() << " + " << b.display();
      ASSERT_TRUE(correctly_rounded(Bound::mul_directed(a, b, up), qa * qb, up)) << a.display() << " * " << b.display();
      ASSERT_TRUE(correctly_rounded(Bound::sub_nonnegative_directed(a, b, up), difference, up))
          << a.display() << " - " << b.display();
      if (!b.is_zero()) {
        ASSERT_TRUE(correctly_rounded(Bound::div_directed(a, b, up), qa / qb, up)) << a.display() << " / " << b.display();
      }
    }
  }
}

TEST(BoundDeathTest, ExponentsBeyondSixtyFourBitsStopTheProcess) {
  const Bound huge = bound(SIG_MIN, kMaxExponent - 1);
  EXPECT_DEATH(Bound::mul_directed(huge, huge, true), "outside the supported i64 range");
  // Adding two values at the top exponent needs one more than the maximum, while the sum of two
  // equal powers one step lower lands exactly on it and must still work.
  EXPECT_DEATH(Bound::add_directed(bound(SIG_LIMIT - 1, kMaxExponent), bound(SIG_LIMIT - 1, kMaxExponent), true),
               "outside the supported i64 range");
  EXPECT_EQ(Bound::add_directed(huge, huge, false), bound(SIG_MIN, kMaxExponent));
}

}  // namespace
}  // namespace ime::zh_prediction::scaled
