/*
 * Checks exact fractions against GMP's own rationals, on random values and on small cases worked
 * by hand. Each operation takes an Arithmetic that carries the bit limit, the counters and the
 * token, and returns either a value or a named error. Results are compared in two steps, since
 * reference() reduces whatever it is given: first the value, then the normal form through
 * expect_normal. The later tests cover comparison with a floating Bound, doubles, hex text,
 * operation counts and cancellation, and the last two enclose large integers in an Interval.
 */
#include "certified/zh_prediction/numeric/rational.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "base/query_token.h"
#include "certified/zh_prediction/numeric/integer_interval.h"
#include "certified/zh_prediction/scaled/exact_bound.h"

namespace ime::zh_prediction::numeric {
namespace {

using scaled::Bound;
using scaled::exact;

// Canonicalizes, so an unreduced r would still compare equal to GMP's value; expect_normal is what
// catches a missing reduction.
mpq_class reference(const Rational& r) {
  mpq_class q(r.numerator(), r.denominator());
  q.canonicalize();
  return q;
}

// cmp promises only the sign of its result, and comparing that with 0 turns it into an ordering.
std::strong_ordering reference_order(const mpq_class& a, const mpq_class& b) { return cmp(a, b) <=> 0; }

// GMP's own normal form is the same: positive denominator, coprime parts,
// zero as 0/1.
void expect_normal(const Rational& r) {
  EXPECT_GT(sgn(r.denominator()), 0);
  // gcd(0, d) is d, so for zero this line holds for any positive denominator; the check below is
  // what pins it to 1.
  EXPECT_EQ(gcd(r.numerator(), r.denominator()), r.is_zero() ? r.denominator() : mpz_class(1));
  if (r.is_zero()) {
    EXPECT_EQ(r.denominator(), 1);
  }
}

class RandomIntegers {
 public:
  explicit RandomIntegers(std::uint64_t seed) : rng_(seed) {}

  // Mostly small, sometimes around a 64-bit word, sometimes hundreds of bits;
  // zero one time in twelve.
  mpz_class next() {
    const unsigned pick = rng_() % 12;
    if (pick == 0) return 0;
    // Picks 1 to 5 give 1 to 20 bits, 6 to 9 give 50 to 79, and 10 and 11 give 100 to 399.
    const unsigned bits = pick < 6 ? 1 + rng_() % 20 : pick < 10 ? 50 + rng_() % 30 : 100 + rng_() % 300;
    mpz_class value = 0;
    for (unsigned done = 0; done < bits; done += 64)
      value = (value << 64) + mpz_class(static_cast<unsigned long>(rng_()));
    // Whole 64-bit words are drawn and the surplus is shifted off: for 70 bits, two words make 128
    // and a shift by 58 leaves at most 70. Leading bits may be zero, so the value can be shorter
    // than asked, or even 0.
    return value >> (((bits + 63) / 64) * 64 - bits);
  }
  std::uint64_t word() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

class RationalTest : public ::testing::Test {
 protected:
  // Dereferences the result unchecked, so d must not be zero; callers with random denominators add
  // 1 for this reason.
  Rational make(const mpz_class& n, const mpz_class& d) { return *Rational::make(n, d, arithmetic_); }
  Rational make(long n, long d) { return make(mpz_class(n), mpz_class(d)); }

  ExactStats stats_;
  Arithmetic arithmetic_{stats_, nullptr};
};

TEST_F(RationalTest, RandomOperationsAgreeWithGmpRationals) {
  RandomIntegers random(8201);
  int subtractions = 0;
  for (int i = 0; i < 3000; ++i) {
    // The + 1 keeps the denominators positive. The numerators may be 0, which is how the
    // zero-divisor branch of quotient gets exercised.
    mpz_class an = random.next(), ad = random.next() + 1, bn = random.next(), bd = random.next() + 1;
    const Rational a = make(an, ad);
    const Rational b = make(bn, bd);
    mpq_class qa(an, ad), qb(bn, bd);
    qa.canonicalize();
    qb.canonicalize();
    // The operands are attached to each failure below, since the loop index alone would say little
    // about random values.
    SCOPED_TRACE(qa.get_str() + " " + qb.get_str());
    ASSERT_EQ(reference(a), qa);
    expect_normal(a);

    const auto sum = Rational::plus(a, b, arithmetic_);
    const auto product = Rational::times(a, b, arithmetic_);
    ASSERT_TRUE(sum && product);
    EXPECT_EQ(reference(*sum), qa + qb);
    EXPECT_EQ(reference(*product), qa * qb);
    expect_normal(*sum);
    expect_normal(*product);

    const auto quotient = Rational::quotient(a, b, arithmetic_);
    if (b.is_zero()) {
      ASSERT_FALSE(quotient);
      EXPECT_EQ(quotient.error().message, "exact_zero_denominator");
    } else {
      ASSERT_TRUE(quotient);
      EXPECT_EQ(reference(*quotient), qa / qb);
      expect_normal(*quotient);
    }

    const auto difference = a.subtract(b, arithmetic_);
    // Masses cannot go below zero, so subtract refuses a smaller minuend; equal operands belong to
    // the other branch and give zero.
    if (qa < qb) {
      ASSERT_FALSE(difference);
      EXPECT_EQ(difference.error().message, "negative_exact_marginal_mass");
    } else {
      ++subtractions;
      ASSERT_TRUE(difference);
      EXPECT_EQ(reference(*difference), qa - qb);
      expect_normal(*difference);
    }

    const auto order = a.compare(b, arithmetic_);
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, reference_order(qa, qb));
    // Random pairs are seldom equal, so equality is forced by comparing a with itself.
    EXPECT_EQ(*a.compare(a, arithmetic_), std::strong_ordering::equal);
  }
  // Guards the test itself: without enough pairs with a >= b, the successful path of subtract
  // would go nearly unchecked.
  EXPECT_GT(subtractions, 1000);
}

TEST_F(RationalTest, CompareBoundAgreesWithGmpAroundTheBoundsExponent) {
  RandomIntegers random(8202);
  int exact_comparisons = 0;
  for (int i = 0; i < 5000; ++i) {
    const Rational a = make(random.next() + 1, random.next() + 1);
    // d is the difference of the bit lengths, which places a between 2^(d-1) and 2^(d+1). For 5/3,
    // d = 3 - 2 = 1 and a lies between 1 and 4. A bound with exponent 2 is at least 4 and one with
    // exponent -1 is below 1, so those are settled without a product; exponents 0 and 1 need the
    // exact comparison.
    const std::int64_t d = static_cast<std::int64_t>(mpz_sizeinbase(a.numerator().get_mpz_t(), 2)) -
                           static_cast<std::int64_t>(mpz_sizeinbase(a.denominator().get_mpz_t(), 2));
    // Exponents from two below the shortcut on one side to one above it on
    // the other, so both shortcuts and the exact path are taken.
    const std::int64_t exponent = d - 3 + static_cast<std::int64_t>(random.word() % 5);
    // The shift leaves 52 random bits, and or-ing in SIG_MIN keeps the significand from falling
    // below that minimum.
    const std::uint64_t significand = scaled::SIG_MIN | (random.word() >> 12);
    const Bound bound = scaled::bound(significand, exponent);
    const auto order = a.compare_bound(bound, arithmetic_);
    ASSERT_TRUE(order);
    ASSERT_EQ(*order, reference_order(reference(a), exact(bound)))
        << reference(a).get_str() << " vs " << bound.display();
    // Two of the five exponents drawn need the exact comparison, so about 2000 of the 5000 rounds
    // should count; the check after the loop asks for more than 1000.
    if (exponent == d || exponent == d - 1) ++exact_comparisons;
  }
  EXPECT_GT(exact_comparisons, 1000);

  // Equality is found exactly: a dyadic rational against its own bound.
  for (int i = 0; i < 1000; ++i) {
    // The shift leaves 53 bits, which a double holds exactly, and adding 1 rules out zero. Scaling
    // by a power of two from -100 to 99 loses nothing either, so a and the bound start from the
    // same x.
    const double x = std::ldexp(static_cast<double>(random.word() >> 11) + 1.0,
                                static_cast<int>(random.word() % 200) - 100);
    const Rational a = *Rational::dyadic(x, arithmetic_);
    const Bound bound = (*scaled::Interval::from_f64_exact(x)).lo;
    ASSERT_EQ(*a.compare_bound(bound, arithmetic_), std::strong_ordering::equal) << x;
  }
}

TEST_F(RationalTest, DyadicIsTheExactValueOfTheDouble) {
  std::mt19937_64 rng(8203);
  for (int i = 0; i < 20000; ++i) {
    // Every exponent field, subnormals included, and a few whole numbers.
    double x = std::bit_cast<double>(rng() & ~(std::uint64_t{1} << 63));
    if (!std::isfinite(x)) continue;
    if (i % 10 == 0) x = std::floor(static_cast<double>(rng() >> 20));
    const auto value = Rational::dyadic(x, arithmetic_);
    ASSERT_TRUE(value) << x;
    // GMP converts a finite double without rounding, so this is equality with the exact value and
    // not with a nearby one.
    ASSERT_EQ(reference(*value), mpq_class(x)) << x;
    expect_normal(*value);
  }
  // The bit pattern 1 is the smallest subnormal, 2^-1074, which gives the widest denominator a
  // double can need.
  const double smallest = std::bit_cast<double>(std::uint64_t{1});
  EXPECT_EQ(reference(*Rational::dyadic(smallest, arithmetic_)),
            mpq_class(mpz_class(1), mpz_class(1) << 1074));
}

TEST_F(RationalTest, HexTextRoundTripsThroughJson) {
  RandomIntegers random(8204);
  for (int i = 0; i < 500; ++i) {
    const Rational a = make(random.next(), random.next() + 1);
    const std::string numerator = a.numerator().get_str(16);
    const std::string denominator = a.denominator().get_str(16);
    EXPECT_EQ(a.json(),
              "{\"numerator_hex\":\"" + numerator + "\",\"denominator_hex\":\"" + denominator + "\"}");
    const auto read = Rational::from_hex(numerator, denominator, arithmetic_);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, a);
  }
  // Either case, reduced on reading.
  EXPECT_EQ(*Rational::from_hex("1E", "0a", arithmetic_), make(3, 1));
}

TEST_F(RationalTest, RefusesHexTextThatIsNotPlainDigits) {
  struct Case {
    const char* numerator;
    const char* denominator;
    const char* error;
  };
  // GMP's own string reader takes a leading minus and skips white space, so "-1" and "1 0" would
  // get through if the text went straight to it. The last case is well-formed text and fails
  // later, with the error for a zero denominator.
  const Case cases[] = {
      {"", "1", "invalid_exact_numerator"},    {"1", "", "invalid_exact_denominator"},
      {"+1", "1", "invalid_exact_numerator"},  {"-1", "1", "invalid_exact_numerator"},
      {"1 0", "1", "invalid_exact_numerator"}, {"0x1", "1", "invalid_exact_numerator"},
      {"1", "g", "invalid_exact_denominator"}, {"1", "0", "exact_zero_denominator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.numerator) + "/" + c.denominator);
    const auto read = Rational::from_hex(c.numerator, c.denominator, arithmetic_);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.error);
  }
  ExactStats stats;
  // ff has eight bits, one more than this limit, so text read from outside is held to the budget
  // too.
  stats.max_bits_limit = 7;
  Arithmetic limited(stats, nullptr);
  EXPECT_EQ(Rational::from_hex("ff", "1", limited).error().message, "budget_exceeded_exact_bits");
}

TEST_F(RationalTest, SmallCasesGiveTheirNormalForms) {
  EXPECT_EQ(make(6, 4), make(3, 2));
  EXPECT_EQ(make(6, 4).numerator(), 3);
  EXPECT_EQ(make(0, 7).denominator(), 1);
  EXPECT_EQ(Rational::make(5, 0, arithmetic_).error().message, "exact_zero_denominator");
  EXPECT_EQ(make(1, 3).subtract(make(1, 2), arithmetic_).error().message, "negative_exact_marginal_mass");
  EXPECT_EQ(*make(1, 2).subtract(make(1, 2), arithmetic_), Rational::zero());
  EXPECT_EQ(Rational::quotient(make(1, 2), Rational::zero(), arithmetic_).error().message,
            "exact_zero_denominator");
  EXPECT_EQ(Rational::zero().json(), R"({"numerator_hex":"0","denominator_hex":"1"})");
  EXPECT_EQ(make(10, 3).json(), R"({"numerator_hex":"a","denominator_hex":"3"})");
  // Negative zero counts as zero: it is the value that must not be negative, not the sign bit.
  EXPECT_EQ(*Rational::dyadic(-0.0, arithmetic_), Rational::zero());
  EXPECT_EQ(*Rational::dyadic(0.75, arithmetic_), make(3, 4));
  EXPECT_EQ(Rational::dyadic(-1.0, arithmetic_).error().message, "invalid_nonnegative_finite_dyadic");
  EXPECT_EQ(Rational::dyadic(std::nan(""), arithmetic_).error().message, "invalid_nonnegative_finite_dyadic");
  EXPECT_EQ(*Rational::ratio(12, 8, arithmetic_), make(3, 2));
  EXPECT_EQ(*Rational::integer_ratio(mpz_class(1) << 100, mpz_class(1) << 98, arithmetic_), make(4, 1));
}

TEST_F(RationalTest, TimesCancelsCrosswiseBeforeMultiplying) {
  // 2/3 · 3/4: gcd(2, 4) = 2 and gcd(3, 3) = 3 leave 1·1 over 1·2.
  const auto product = Rational::times(make(2, 3), make(3, 4), arithmetic_);
  ASSERT_TRUE(product);
  EXPECT_EQ(*product, make(1, 2));
  // The operands are built with arithmetic_, so the gcds that reduce them are not counted here and
  // the two seen below belong to times.
  ExactStats stats;
  Arithmetic counted(stats, nullptr);
  ASSERT_TRUE(Rational::times(make(2, 3), make(3, 4), counted));
  EXPECT_EQ(stats.arithmetic_ops, 1u);
  EXPECT_EQ(stats.gcd_ops, 2u);
  EXPECT_EQ(stats.max_bits, 3u);  // nothing wider than the operands (4 has three bits)
  // A quotient counts as one operation, like a product, which takes the counter from 1 to 2.
  ASSERT_TRUE(Rational::quotient(make(2, 3), make(4, 3), counted));
  EXPECT_EQ(stats.arithmetic_ops, 2u);
}

TEST_F(RationalTest, CompareBoundShortcutsAndEdges) {
  // The bound {1.5, 1} stands for 1.5 · 2^1 = 3. Here d = 2 - 1 = 1 equals the exponent, so bit
  // lengths alone cannot decide.
  EXPECT_EQ(*make(3, 1).compare_bound({1.5, 1}, arithmetic_), std::strong_ordering::equal);
  EXPECT_EQ(*Rational::zero().compare_bound(Bound::zero(), arithmetic_), std::strong_ordering::equal);
  EXPECT_EQ(*make(1, 9).compare_bound(Bound::zero(), arithmetic_), std::strong_ordering::greater);
  // Zero needs its own case ahead of the bit lengths: GMP reports one digit for 0, so d would be 1
  // - 1 = 0, and against exponent -1000 that would make zero the greater.
  EXPECT_EQ(*Rational::zero().compare_bound({1.0, -1000}, arithmetic_), std::strong_ordering::less);
  // Far apart: decided by bit lengths, without a product.
  ExactStats stats;
  stats.max_bits_limit = 400;
  Arithmetic limited(stats, nullptr);
  // 2^300 has 301 bits and 3 has two, so d = 299, far above exponent 0 and far below 1000.
  // max_bits staying at 0 shows that no width was ever asked for, while both comparisons are still
  // counted.
  const Rational huge = make(mpz_class(1) << 300, mpz_class(3));
  EXPECT_EQ(*huge.compare_bound({1.0, 0}, limited), std::strong_ordering::greater);
  EXPECT_EQ(*huge.compare_bound({1.0, 1000}, limited), std::strong_ordering::less);
  EXPECT_EQ(stats.max_bits, 0u);
  EXPECT_EQ(stats.comparisons, 2u);
}

TEST_F(RationalTest, ASetTokenStopsEveryOperationButTheFreeOnes) {
  const Rational a = make(2, 3);
  const Rational b = make(5, 7);
  ImeQueryToken token;
  token.cancel();
  ExactStats stats;
  Arithmetic cancelled(stats, &token);
  // A failed ASSERT inside the lambda returns from the lambda only, so the calls after it are
  // still checked; it also keeps error() from being read on a success.
  const auto expect_cancelled = [](const auto& result) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "cancelled");
  };
  expect_cancelled(Rational::make(2, 3, cancelled));
  expect_cancelled(a.copy_exact(cancelled));
  expect_cancelled(Rational::from_hex("1", "2", cancelled));
  expect_cancelled(a.compare(b, cancelled));
  expect_cancelled(a.subtract(Rational::zero(), cancelled));
  expect_cancelled(a.compare_bound({1.0, 0}, cancelled));
  expect_cancelled(Rational::ratio(1, 2, cancelled));
  expect_cancelled(Rational::integer_ratio(1, 2, cancelled));
  expect_cancelled(Rational::dyadic(0.5, cancelled));
  expect_cancelled(Rational::plus(a, b, cancelled));
  expect_cancelled(Rational::times(a, b, cancelled));
  expect_cancelled(Rational::quotient(a, b, cancelled));
  // The counters have moved although every one of these calls was cancelled, so counting comes
  // before the token check. Swapping the two would leave both at zero.
  EXPECT_EQ(stats.comparisons, 2u);
  EXPECT_EQ(stats.arithmetic_ops, 3u);
  // Free of both token and budget.
  EXPECT_TRUE(Rational::zero().is_zero());
  EXPECT_EQ(Rational::one().json(), R"({"numerator_hex":"1","denominator_hex":"1"})");
}

TEST(IntegerInterval, EnclosesIntegersAroundFiftyThreeBits) {
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  const mpz_class two53 = mpz_class(1) << 53;
  // 2^53 + 1: head 2^52, one dropped bit that is set.
  const auto above = *integer_interval(two53 + 1, arithmetic);
  EXPECT_EQ(exact(above.lo), mpq_class(two53));
  EXPECT_EQ(exact(above.hi), mpq_class(two53 + 2));
  const auto at = *integer_interval(two53, arithmetic);
  EXPECT_EQ(at.lo, at.hi);
  EXPECT_EQ(exact(at.lo), mpq_class(two53));
  EXPECT_EQ(*integer_interval(0, arithmetic), scaled::Interval::zero());

  RandomIntegers random(8205);
  for (int i = 0; i < 5000; ++i) {
    const mpz_class x = random.next();
    const auto enclosed = integer_interval(x, arithmetic);
    ASSERT_TRUE(enclosed);
    const mpq_class value(x);
    ASSERT_LE(exact(enclosed->lo), value);
    ASSERT_GE(exact(enclosed->hi), value);
    // mpz_sizeinbase returns 1 for zero, so zero is given its bit length of 0 by hand.
    const std::size_t bits = sgn(x) == 0 ? 0 : mpz_sizeinbase(x.get_mpz_t(), 2);
    if (bits <= 53) {
      ASSERT_EQ(enclosed->lo, enclosed->hi);
    } else {
      // unit is the weight of the last of the 53 bits kept. For x = 2^54 + 5, with 55 bits, unit
      // is 4: the low end is 2^54 + 4 and the high end 2^54 + 8. If the dropped bits are all zero,
      // both ends meet at x.
      const mpz_class unit = mpz_class(1) << (bits - 53);
      ASSERT_EQ(exact(enclosed->lo), mpq_class((x / unit) * unit));
      ASSERT_EQ(exact(enclosed->hi) - exact(enclosed->lo), x % unit == 0 ? mpq_class(0) : mpq_class(unit));
    }
  }
}

TEST(IntegerInterval, AdmitsTheIntegersBitLength) {
  ExactStats stats;
  stats.max_bits_limit = 60;
  Arithmetic arithmetic(stats, nullptr);
  // 2^60 has 61 bits and is refused although a single bit of it is set: the full length of the
  // integer is charged, not the 53 bits that are kept. 2^60 - 1 has exactly 60 and passes.
  EXPECT_EQ(integer_interval(mpz_class(1) << 60, arithmetic).error().message, "budget_exceeded_exact_bits");
  ASSERT_TRUE(integer_interval((mpz_class(1) << 60) - 1, arithmetic));
  EXPECT_EQ(stats.max_bits, 60u);
}

}  // namespace
}  // namespace ime::zh_prediction::numeric
