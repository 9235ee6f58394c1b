/*
 * Checks the split of a double into exponent and mantissa, then log_score, and finally the claim
 * that log_score stays within the Envelope error for its argument. The last check compares against
 * MPFR at 160 bits over random patterns, subnormals and the neighbours of powers of two. Fixed
 * seeds make a failure repeatable.
 */
#include "certified/proof_numeric/log_score.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "certified/proof_numeric/envelope.h"

namespace ime::proof_numeric {
namespace {

constexpr const char* kDomainText = "domain_error: log needs positive finite f64";

double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }

TEST(Reduce, SplitsNormalAndSubnormalNumbersExactly) {
  struct Case {
    const char* name;
    double x;
    std::int32_t exponent;
    double mantissa;
  };
  // The mantissa lies in [1, 2) for subnormals too: three units are 3 * 2^-1074 = 1.5 * 2^-1073,
  // and the largest subnormal gets exponent -1023, below the smallest normal exponent.
  const Case cases[] = {
      {"3", 3.0, 1, 1.5},
      {"1", 1.0, 0, 1.0},
      {"0.1", 0.1, -4, 1.6},
      {"largest", std::numeric_limits<double>::max(), 1023, 1.9999999999999998},
      {"smallest normal", 0x1p-1022, -1022, 1.0},
      {"largest subnormal", from_bits(0x000FFFFFFFFFFFFFULL), -1023, 1.9999999999999996},
      {"2^-1074", from_bits(1), -1074, 1.0},
      {"2^-1073 + 2^-1074", from_bits(3), -1073, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = reduce(c.x);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->exponent, c.exponent);
    EXPECT_EQ(r->mantissa, c.mantissa);
    // Putting the parts together must restore x exactly, so the split loses no bits.
    EXPECT_EQ(std::ldexp(r->mantissa, r->exponent), c.x);
  }
  for (double bad : std::initializer_list<double>{0.0, -0.0, -1.0, INFINITY, NAN}) {
    EXPECT_EQ(reduce(bad).error().message, kDomainText);
  }
}

TEST(LogScore, GivesTheDocumentedValuesAndRefusesItsDomain) {
  // Zero bits mean +0.0; a result of -0.0 would fail here.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*log_score(1.0)), 0u);
  EXPECT_EQ(*log_score(2.0), 0.6931471805599453);
  EXPECT_EQ(*log_score(0.5), -0.6931471805599453);
  EXPECT_NEAR(*log_score(from_bits(1)), -744.4400719213812, 1e-12);
  for (double bad : std::initializer_list<double>{0.0, -0.0, -1.0, INFINITY, -INFINITY, NAN}) {
    EXPECT_EQ(log_score(bad).error().message, kDomainText);
  }
}

// Checks |log_score(x) - ln x| <= errors[|E|] against MPFR's logarithm with
// directed rounding, so the comparison itself cannot hide an error.
class MpfrLogReference {
 public:
  MpfrLogReference() {
    for (mpfr_t* v : {&x_, &lo_, &hi_, &low_end_, &high_end_}) mpfr_init2(*v, 160);
  }
  ~MpfrLogReference() {
    for (mpfr_t* v : {&x_, &lo_, &hi_, &low_end_, &high_end_}) mpfr_clear(*v);
  }
  // The members own memory that the destructor clears, so a copy would clear it twice.
  MpfrLogReference(const MpfrLogReference&) = delete;
  MpfrLogReference& operator=(const MpfrLogReference&) = delete;

  bool within(double x, double score, double error) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    // Rounding down puts lo_ at or below the true logarithm, and the next 160-bit number above it
    // becomes hi_, so the two enclose it. The 160 bits hold the 53-bit inputs exactly.
    mpfr_log(lo_, x_, MPFR_RNDD);
    mpfr_set(hi_, lo_, MPFR_RNDN);
    mpfr_nextabove(hi_);
    mpfr_set_d(low_end_, score, MPFR_RNDN);
    mpfr_sub_d(low_end_, low_end_, error, MPFR_RNDD);
    mpfr_set_d(high_end_, score, MPFR_RNDN);
    mpfr_add_d(high_end_, high_end_, error, MPFR_RNDU);
    return mpfr_cmp(low_end_, lo_) <= 0 && mpfr_cmp(high_end_, hi_) >= 0;
  }

 private:
  mpfr_t x_, lo_, hi_, low_end_, high_end_;
};

TEST(LogScore, StaysWithinItsEnvelopeOfTheTrueLogarithm) {
  const Envelope envelope = *Envelope::create();
  MpfrLogReference reference;
  std::mt19937_64 rng(7101);
  // A failed assertion leaves only this lambda, so the loops below carry on with the next value.
  const auto check = [&](double x) {
    auto score = log_score(x);
    ASSERT_TRUE(score.ok()) << x;
    const double error = *envelope.error(x);
    ASSERT_TRUE(reference.within(x, *score, error)) << std::hexfloat << x << " gives " << *score;
  };
  // Uniform over the exponent field, so every binary exponent is hit.
  for (int i = 0; i < 900'000; ++i) {
    // The mask clears the sign bit. Exponent field 0x7FF means infinity or NaN, which log_score
    // refuses along with zero, so those patterns are skipped.
    const std::uint64_t pattern = rng() & 0x7FFFFFFFFFFFFFFFULL;
    if ((pattern >> 52) == 0x7FF || pattern == 0) continue;
    check(from_bits(pattern));
  }
  // Subnormals of every length, which reduce() normalises by hand.
  for (int i = 0; i < 100'000; ++i) {
    // The shift of 0 to 51 places varies the number of leading zeros; after 51, just one bit is
    // left, which may be 0.
    const std::uint64_t pattern = (rng() & 0x000FFFFFFFFFFFFFULL) >> (rng() % 52);
    if (pattern != 0) check(from_bits(pattern));
  }
  // Mantissas next to 1 and 2, where s is smallest and largest.
  for (int e = -1074; e <= 1023; ++e) {
    const double power = std::ldexp(1.0, e);
    check(power);
    // Doubling 2^1023 would overflow to infinity, so the top exponent is left out here.
    if (e < 1023) check(std::nextafter(2 * power, 0.0));
    // Above 2^-1074 the next double is already 2^-1073, a power the loop checks by itself.
    if (e > -1074) check(std::nextafter(power, INFINITY));
  }
}

}  // namespace
}  // namespace ime::proof_numeric
