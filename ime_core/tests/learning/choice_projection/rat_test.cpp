/*
 * Checks exact rational arithmetic and its two-way conversion with double. Values are held in
 * lowest terms with a positive denominator, which makes equality and the numerator and denominator
 * checks meaningful. Conversion from a finite double loses nothing but the sign of zero, while
 * conversion back rounds to nearest and fails when the result would overflow. A zero divisor ends
 * the process instead of returning an error.
 */
#include "learning/choice_projection/rat.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "rat_printer.h"

namespace ime::choice_projection {
namespace {

Rat q(long n, long d) { return Rat::make(n, d); }
mpz_class pow2(unsigned e) { return mpz_class(1) << e; }

TEST(Rat, KeepsTheNormalForm) {
  EXPECT_EQ(q(3, -6), q(-1, 2));
  EXPECT_EQ(q(3, -6).n(), -1);
  EXPECT_EQ(q(3, -6).d(), 2);
  EXPECT_EQ(q(0, -5).d(), 1);
  EXPECT_EQ(q(0, -5), Rat::zero());
  EXPECT_EQ(q(4, 2).n(), 2);
  EXPECT_EQ(q(4, 2).d(), 1);
  EXPECT_EQ(q(2, 4), q(1, 2));
  // The magnitude 2^63 does not fit in a signed 64-bit integer, so negating the input in that type
  // would overflow.
  EXPECT_EQ(Rat::from_int(std::numeric_limits<std::int64_t>::min()).n(), -pow2(63));
}

TEST(Rat, ComputesExactly) {
  EXPECT_EQ(add(q(1, 6), q(1, 3)), q(1, 2));
  // Equal values cancel to 0/7, which must be reduced to 0/1 to match Rat::zero().
  EXPECT_EQ(sub(q(5, 7), q(5, 7)).d(), 1);
  EXPECT_TRUE(sub(q(5, 7), q(5, 7)).is_zero());
  EXPECT_EQ(add(q(1, 4), q(1, 6)), q(5, 12));
  EXPECT_EQ(sub(q(3, 1), q(1, 2)), q(5, 2));
  EXPECT_EQ(add(q(1, 3), q(1, 5)), q(8, 15));
  EXPECT_EQ(add(q(1, 3), q(-1, 3)), Rat::zero());
  EXPECT_EQ(mul(q(2, 3), q(9, 4)), q(3, 2));
  EXPECT_EQ(mul(q(-1, 1), q(2, 3)), q(-2, 3));
  EXPECT_EQ(div(q(2, 3), q(-4, 9)), q(-3, 2));
  EXPECT_EQ(div(q(2, 3), q(-1, 1)), q(-2, 3));
  EXPECT_EQ(neg(Rat::zero()), Rat::zero());
  EXPECT_EQ(abs(q(-3, 4)), q(3, 4));
  const Rat third = q(1, 3);
  EXPECT_EQ(mul_i64(third, -1), neg(third));
  EXPECT_EQ(mul_i64(q(1, 6), 4), q(2, 3));
  const auto min = std::numeric_limits<std::int64_t>::min();
  // The smallest 64-bit integer is tried with a common factor, −2^63 / 2 = −2^62, and with a
  // product that leaves the 64-bit range.
  EXPECT_EQ(mul_i64(q(1, 2), min).n(), -pow2(62));
  EXPECT_EQ(mul_i64(q(3, 1), min).n(), -3 * pow2(63));
}

TEST(Rat, OrdersByValue) {
  EXPECT_LT(q(-1, 2), Rat::zero());
  EXPECT_LT(Rat::zero(), q(1, 3));
  EXPECT_LT(q(1, 3), q(1, 2));
  EXPECT_EQ(cmp(q(2, 4), q(1, 2)), std::strong_ordering::equal);
  EXPECT_GT(q(-1, 3), q(-1, 2));
}

TEST(Rat, ConvertsDoublesExactly) {
  const auto tenth = Rat::from_f64(0.1);
  ASSERT_TRUE(tenth.ok());
  EXPECT_EQ(tenth->d(), pow2(55));
  // An odd numerator over 2^55 shows the fraction is in lowest terms and is the double nearest to
  // 0.1, not 1/10.
  EXPECT_TRUE(mpz_odd_p(tenth->n().get_mpz_t()));
  EXPECT_EQ(*tenth->rn(), 0.1);
  EXPECT_EQ(*Rat::from_f64(std::numeric_limits<double>::denorm_min()), Rat::make(1, pow2(1074)));
  EXPECT_EQ(*Rat::from_f64(-0.0), Rat::zero());
  EXPECT_FALSE(std::signbit(*Rat::zero().rn()));
  EXPECT_EQ(*Rat::from_f64(-6.0), q(-6, 1));
  for (const double bad : {NAN, INFINITY, -INFINITY}) {
    const auto result = Rat::from_f64(bad);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "nonfinite exact input");
  }
}

TEST(Rat, RoundsToTheNearestDoubleWithTiesToEven) {
  struct Case {
    const char* name;
    Rat value;
    double expected;
  };
  const double smallest = std::numeric_limits<double>::denorm_min();
  // Above 2^53 doubles are 2 apart: 2^53 + 1 ties down to 2^53 and 2^53 + 3 ties up to 2^53 + 4,
  // each time to the even significand. The same rule sends half the smallest subnormal to 0 and
  // one and a half of it to 2.
  const Case cases[] = {
      {"a third", q(1, 3), 1.0 / 3.0},
      {"tie down", Rat::make(pow2(53) + 1, 1), 9007199254740992.0},
      {"tie up", Rat::make(pow2(53) + 3, 1), 9007199254740996.0},
      {"half the smallest subnormal", Rat::make(1, pow2(1075)), 0.0},
      {"three halves of it", Rat::make(3, pow2(1075)), 2 * smallest},
      {"negative underflow", Rat::make(-1, pow2(1076)), -0.0},
      {"below the overflow midpoint", Rat::make(pow2(1024) - pow2(970) - 1, 1),
       std::numeric_limits<double>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = c.value.rn();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, c.expected);
    // Needed because −0.0 == 0.0, so the equality above cannot see a lost sign.
    EXPECT_EQ(std::signbit(*result), std::signbit(c.expected));
  }
  // 2^1024 − 2^970 lies halfway between the largest double and 2^1024. The tie goes up, so the
  // midpoint itself is already out of range.
  for (const Rat& outside : {Rat::make(pow2(1024) - pow2(970), 1), Rat::make(-pow2(1024), 1)}) {
    const auto result = outside.rn();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "exact weight rounds outside binary64");
  }
}

TEST(RatDeathTest, ZeroDivisorsStopTheProcess) {
  // The statement runs in a child process, and the text is a regular expression matched against
  // its stderr, hence the escaped parentheses.
  EXPECT_DEATH(Rat::make(1, 0), "assertion failed: d.sign\\(\\) != Sign::NoSign");
  EXPECT_DEATH(div(q(1, 2), Rat::zero()), "assertion failed: b.n.sign\\(\\) != Sign::NoSign");
}

}  // namespace
}  // namespace ime::choice_projection
