/*
 * Checks that interval arithmetic on non-negative numbers never loses the true result. Fixed cases
 * cover conversion from integers and doubles, zero handling and error texts. A seeded random run
 * compares each operation with exact GMP rationals at the endpoint pairs where the result is
 * smallest and largest. Inverted endpoints must stop the process, whereas an unusable denominator
 * or a set token comes back as an error.
 */
#include "certified/zh_prediction/scaled/interval.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "certified/zh_prediction/scaled/interval_scalar.h"
#include "exact_bound.h"

namespace ime::zh_prediction::scaled {
namespace {

constexpr const char* kUnproven = "numerically_unproven: denominator lower bound is zero";

// Both ends are the same bound, so x must be a finite, non-negative double; other input has no
// value to dereference.
Interval point(double x) { return *Interval::from_f64_exact(x); }

// Keeps the given order unchecked, so lo must not exceed hi.
Interval span(double lo, double hi) { return {point(lo).lo, point(hi).hi}; }

// The cast picks a constructor that mpz_class has, as it offers none for unsigned long long. It
// keeps the full value where unsigned long has 64 bits.
mpz_class exact_integer(std::uint64_t n) { return mpz_class(static_cast<unsigned long>(n)); }

bool encloses(const Interval& x, const mpq_class& value) { return exact(x.lo) <= value && value <= exact(x.hi); }

TEST(Interval, FromU64IsExactUpToFiftyThreeBits) {
  const std::uint64_t two53 = std::uint64_t{1} << 53;
  EXPECT_EQ(Interval::from_u64(two53).lo, Interval::from_u64(two53).hi);
  // Bounds between 2^53 and 2^54 are 2 apart, so 2^53 + 1 falls between two of them and needs both
  // as endpoints.
  const Interval above = Interval::from_u64(two53 + 1);
  EXPECT_EQ(exact(above.lo), exact_integer(two53));
  EXPECT_EQ(exact(above.hi), exact_integer(two53 + 2));
  EXPECT_EQ(Interval::from_u64(0), Interval::zero());
  const Interval max = Interval::from_u64(std::numeric_limits<std::uint64_t>::max());
  // 2^64 - 1 rounds up to 2^64, which no longer fits in the source type but does fit in a bound.
  EXPECT_EQ(max.hi.display(), "0x1.0000000000000p64");

  std::mt19937_64 rng(53);
  for (int i = 0; i < 100'000; ++i) {
    // The random shift yields numbers of many lengths, among them ones short enough to be exact
    // and sometimes 0.
    const std::uint64_t n = rng() >> (rng() % 64);
    const Interval x = Interval::from_u64(n);
    const mpq_class q = exact_integer(n);
    ASSERT_TRUE(encloses(x, q)) << n;
    const int bits = 64 - std::countl_zero(n);
    if (bits <= 53) {
      ASSERT_EQ(x.lo, x.hi) << n;
    } else {
      // A number of 54 bits has unit 2, one of 64 bits has unit 2048. Dividing and multiplying by
      // the unit clears the low bits, which is the floor that lo must equal.
      const mpz_class unit = mpz_class(1) << (bits - 53);
      ASSERT_EQ(exact(x.lo), mpq_class((exact_integer(n) / unit) * unit)) << n;
      ASSERT_LE(exact(x.hi) - exact(x.lo), mpq_class(unit)) << n;
    }
  }
}

TEST(Interval, FromF64ExactNormalisesSubnormalsAndZeros) {
  const double tiny = std::bit_cast<double>(std::uint64_t{1});
  // The value 2^-1074 gets a full 53-bit significand, which a double cannot give it.
  EXPECT_EQ(point(tiny).lo, bound(std::uint64_t{1} << 52, -1074));
  EXPECT_EQ(point(-0.0), Interval::zero());
  // 0.1 is stored as 1.6 * 2^-4. Scaling by a power of two changes no significand bits, so
  // comparing with the literal 1.6 is exact.
  EXPECT_EQ(point(0.1).lo.mantissa, 1.6);
  EXPECT_EQ(point(0.1).lo.exponent2, -4);
  for (double bad : std::initializer_list<double>{-1.0, NAN, INFINITY}) {
    EXPECT_EQ(Interval::from_f64_exact(bad).error().message, "invalid_nonnegative_finite_dyadic");
  }
}

TEST(Interval, FromIntegerHeadEnclosesTheShiftedHead) {
  const std::uint64_t two52 = std::uint64_t{1} << 52;
  const std::uint64_t two53 = std::uint64_t{1} << 53;
  const Interval exact_head = *Interval::from_integer_head(5, 10, false);
  // The head is shifted left: 5 with a shift of 10 stands for 5120. A zero head stays zero
  // whatever the shift.
  EXPECT_EQ(exact(exact_head.lo), mpq_class(5 << 10));
  EXPECT_EQ(exact_head.lo, exact_head.hi);
  EXPECT_EQ(*Interval::from_integer_head(0, 99, false), Interval::zero());

  // An inexact head has lost non-zero low bits, so the upper end uses head + 1: (2^52 + 1) * 2 is
  // 2^53 + 2.
  const Interval widened = *Interval::from_integer_head(two52, 1, true);
  EXPECT_EQ(exact(widened.lo), mpq_class(exact_integer(two53)));
  EXPECT_EQ(exact(widened.hi), mpq_class(exact_integer(two53 + 2)));
  // Adding one to 2^53 - 1 carries into a new bit, and the upper end becomes 2^56.
  const Interval carried = *Interval::from_integer_head(two53 - 1, 3, true);
  EXPECT_EQ(exact(carried.hi), mpq_class(exact_integer(two53) << 3));

  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t max_exponent = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    std::uint64_t head;
    std::uint64_t shift;
    bool inexact;
    const char* error;
  };
  // An inexact head must have exactly 53 bits and a shift above zero, or it could not be the top
  // of a longer integer. The last three rows go just past a limit: 53 bits plus the shift overflow
  // 64 bits, 52 plus the shift exceeds the largest exponent, and the carry alone pushes the upper
  // end over it.
  const Case cases[] = {
      {"head of 54 bits", two53, 0, false, "invalid_integer_head"},
      {"short inexact head", two52 - 1, 5, true, "invalid_integer_head"},
      {"inexact head without shift", two52, 0, true, "invalid_integer_head"},
      {"zero inexact head", 0, 5, true, "invalid_integer_head"},
      {"bit count overflows", two52, max - 51, false, "exact_bit_count_overflow"},
      {"exponent beyond i64", two52, max_exponent - 51, false, "scaled_exponent_out_of_range"},
      {"carry beyond i64", two53 - 1, max_exponent - 52, true, "scaled_exponent_out_of_range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Interval::from_integer_head(c.head, c.shift, c.inexact);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, c.error);
  }
  // 52 + (max - 52) is the largest exponent allowed. The inexact form also fits, because 2^52 + 1
  // does not carry.
  EXPECT_EQ(Interval::from_integer_head(two52, max_exponent - 52, false)->lo.exponent2,
            std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(Interval::from_integer_head(two52, max_exponent - 52, true).ok());
}

TEST(Interval, DocumentedEdgeCases) {
  // The smallest difference is 2 - 3, which is cut off at zero.
  EXPECT_EQ(Interval::sub_nonnegative(span(2, 3), span(2, 3)).lo, Bound::zero());
  EXPECT_EQ(Interval::sub_nonnegative(point(1), span(2, 3)), Interval::zero());
  // The comparison is strict: a lower end of 2 does not exceed an upper end of 2.
  EXPECT_FALSE(Interval::lower_exceeds_upper(span(2, 3), span(1, 2)));
  EXPECT_TRUE(Interval::lower_exceeds_upper(span(2, 3), span(1, 1.5)));
  EXPECT_TRUE(Interval::lower_exceeds_upper(span(2, 3), Interval::zero()));
  EXPECT_FALSE(Interval::lower_exceeds_upper(Interval{Bound::zero(), point(5).hi}, Interval::zero()));
  // A denominator that may be zero is refused even when the numerator is exactly zero.
  EXPECT_EQ(Interval::div(point(0), Interval{Bound::zero(), point(1).hi}).error().message, kUnproven);
  EXPECT_EQ(Interval::ratio_u64(1, 0).error().message, kUnproven);
  EXPECT_EQ(*Interval::div(point(1), point(1)), point(1));
  EXPECT_EQ(*Interval::div(Interval{Bound::zero(), point(2).hi}, point(4)),
            (Interval{Bound::zero(), point(0.5).hi}));
  EXPECT_EQ(Interval::mul(Interval{Bound::zero(), point(2).hi}, point(3)),
            (Interval{Bound::zero(), point(6).hi}));
  EXPECT_EQ(Interval::scale_u64(span(1, 2), 0), Interval::zero());
  EXPECT_EQ(Interval::scale_u64(span(1, 2), 3), span(3, 6));
  EXPECT_TRUE(Interval::is_zero(Interval::zero()));
  // An interval counts as zero only if both ends are zero; a zero lower end alone proves nothing.
  EXPECT_FALSE(Interval::is_zero(Interval{Bound::zero(), point(1).hi}));
  EXPECT_EQ(Interval::display(span(1, 3)), "[0x1.0000000000000p0, 0x1.8000000000000p1]");
  EXPECT_EQ(Interval::display(Interval::zero()), "[0, 0]");
}

TEST(Interval, EstimateLnIsAMidpointHeuristic) {
  EXPECT_EQ(Interval::estimate_ln(Interval::zero()), -INFINITY);
  // The logarithm of a zero lower end is minus infinity and would swamp a mean, so the upper end
  // alone is used.
  EXPECT_NEAR(Interval::estimate_ln(Interval{Bound::zero(), point(8).hi}), std::log(8.0), 1e-12);
  // The mean is taken of the logarithms: [2, 8] gives ln 4, not the ln 5 of the arithmetic
  // midpoint.
  EXPECT_NEAR(Interval::estimate_ln(span(2, 8)), std::log(4.0), 1e-12);
}

// Random intervals: every operation must enclose the exact result of every
// pair of endpoints, which bound the exact result over the whole intervals.
TEST(Interval, OperationsEncloseExactRationalResults) {
  std::mt19937_64 rng(8103);
  const auto random_bound = [&](std::int64_t exponent_base) {
    if (rng() % 12 == 0) return Bound::zero();
    std::uint64_t significand = SIG_MIN + (rng() & (SIG_MIN - 1));
    // All-ones significands make upward rounding carry into the exponent often.
    if (rng() % 8 == 0) significand = SIG_LIMIT - 1;
    return bound(significand, exponent_base + static_cast<std::int64_t>(rng() % 140) - 70);
  };
  const auto random_interval = [&] {
    Bound a = random_bound(0);
    // One draw in four copies the endpoint to give a point interval. The swap that follows is
    // required, since inverted endpoints would stop the process.
    Bound b = rng() % 4 == 0 ? a : random_bound(0);
    if (b < a) std::swap(a, b);
    return Interval{a, b};
  };
  for (int i = 0; i < 60'000; ++i) {
    const Interval x = random_interval();
    const Interval y = random_interval();
    const mpq_class xl = exact(x.lo), xh = exact(x.hi), yl = exact(y.lo), yh = exact(y.hi);
    const auto positive_part = [](const mpq_class& q) { return q > 0 ? q : mpq_class(0); };

    const Interval sum = Interval::add(x, y);
    // Sum and product grow with both operands, so the extremes pair low with low and high with
    // high.
    ASSERT_TRUE(encloses(sum, xl + yl) && encloses(sum, xh + yh)) << i;
    const Interval product = Interval::mul(x, y);
    ASSERT_TRUE(encloses(product, xl * yl) && encloses(product, xh * yh)) << i;
    const Interval difference = Interval::sub_nonnegative(x, y);
    // A difference shrinks as y grows, so the ends are crossed, and negative results count as zero
    // just as the operation defines them.
    ASSERT_TRUE(encloses(difference, positive_part(xl - yh)) && encloses(difference, positive_part(xh - yl))) << i;
    auto quotient = Interval::div(x, y);
    if (y.lo.is_zero()) {
      ASSERT_EQ(quotient.error().message, kUnproven);
    } else {
      // The quotient also falls as y grows, hence xl / yh and xh / yl. The branch guarantees that
      // yl, and with it yh, is not zero.
      ASSERT_TRUE(encloses(*quotient, xl / yh) && encloses(*quotient, xh / yl)) << i;
    }
    const std::uint64_t a = rng() >> (rng() % 64);
    const std::uint64_t b = rng() >> (rng() % 64);
    auto ratio = Interval::ratio_u64(a, b);
    if (b == 0) {
      ASSERT_FALSE(ratio.ok());
    } else {
      ASSERT_TRUE(encloses(*ratio, mpq_class(exact_integer(a), exact_integer(b)))) << a << "/" << b;
    }
    const std::uint64_t k = rng() >> (rng() % 64);
    const Interval scaled = Interval::scale_u64(x, k);
    ASSERT_TRUE(encloses(scaled, xl * exact_integer(k)) && encloses(scaled, xh * exact_integer(k))) << i;
  }
}

TEST(IntervalDeathTest, InvertedEndpointsAreABrokenInvariant) {
  // Built field by field, because that step checks nothing; the operations themselves must notice
  // the wrong order, in either operand.
  const Interval inverted{point(2).lo, point(1).hi};
  EXPECT_DEATH(Interval::add(inverted, point(1)), "endpoints are inverted");
  EXPECT_DEATH(Interval::div(point(1), inverted).ok(), "endpoints are inverted");
}

TEST(IntervalScalar, ChecksTheTokenAroundEveryOperation) {
  EXPECT_EQ(*scalar::plus(point(1), point(2), nullptr), point(3));
  EXPECT_EQ(*scalar::times(point(1.5), point(2), nullptr), point(3));
  EXPECT_EQ(*scalar::quotient(point(3), point(2), nullptr), point(1.5));
  EXPECT_EQ(*scalar::ratio(3, 4, nullptr), point(0.75));
  EXPECT_EQ(*scalar::dyadic(0.75, nullptr), point(0.75));
  EXPECT_EQ(scalar::ratio(3, 0, nullptr).error().message, kUnproven);
  EXPECT_EQ(scalar::dyadic(-1, nullptr).error().message, "invalid_nonnegative_finite_dyadic");
  EXPECT_EQ(scalar::one(), point(1));
  EXPECT_TRUE(scalar::is_zero(scalar::zero()));

  ImeQueryToken token;
  // A token that is present but not yet set must not disturb the result.
  EXPECT_TRUE(scalar::plus(point(1), point(2), &token).ok());
  token.cancel();
  EXPECT_EQ(scalar::plus(point(1), point(2), &token).error().message, "cancelled");
  EXPECT_EQ(scalar::times(point(1), point(2), &token).error().message, "cancelled");
  EXPECT_EQ(scalar::quotient(point(1), point(2), &token).error().message, "cancelled");
  // These two calls have bad arguments as well, and the answer must still be "cancelled": the
  // token is looked at before the operands.
  EXPECT_EQ(scalar::ratio(1, 0, &token).error().message, "cancelled");
  EXPECT_EQ(scalar::dyadic(-1, &token).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::zh_prediction::scaled
