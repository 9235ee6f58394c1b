/*
 * Tests an exact number type that holds a whole count of units of 2^-1074, the smallest positive
 * double. Any finite double is therefore an integer here, and sums need no rounding until to_f64.
 * The tests cover the canonical text parts, reading them back, rounding to double and the exact
 * way from double and back.
 */
#include "user/signed_choice/dyadic.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace ime::signed_choice {
namespace {

mpz_class pow2(unsigned e) { return mpz_class(1) << e; }

Dyadic units(const mpz_class& k) { return Dyadic(k); }

TEST(Dyadic, ReadsCanonicalParts) {
  struct Case {
    const char* name;
    std::string coefficient;
    std::int32_t exponent;
    std::optional<Error::Kind> error;
  };
  // Canonical means a plain decimal odd coefficient with an exponent from -1074 to 1088, or 0 with
  // exponent 0. The 653 ones form an odd number in plain decimal, so their length alone rules them
  // out; 652 nines pass that check and fail on size instead.
  const Case cases[] = {
      {"zero", "0", 0, std::nullopt},
      {"zero with exponent", "0", 1, Error::Kind::kNoncanonicalDyadic},
      {"minus zero", "-0", 0, Error::Kind::kNoncanonicalDyadic},
      {"even", "2", 0, Error::Kind::kNoncanonicalDyadic},
      {"leading zero", "01", 0, Error::Kind::kNoncanonicalDyadic},
      {"plus sign", "+1", 0, Error::Kind::kNoncanonicalDyadic},
      {"space", " 1", 0, Error::Kind::kNoncanonicalDyadic},
      {"empty", "", 0, Error::Kind::kNoncanonicalDyadic},
      {"lone minus", "-", 0, Error::Kind::kNoncanonicalDyadic},
      {"one unit", "1", -1074, std::nullopt},
      {"below one unit", "1", -1075, Error::Kind::kNoncanonicalDyadic},
      {"largest accepted", "3", 1087, std::nullopt},
      {"beyond the bound", "3", 1088, Error::Kind::kContributionBound},
      {"top exponent", "1", 1088, std::nullopt},
      {"exponent too large", "1", 1089, Error::Kind::kNoncanonicalDyadic},
      {"negative", "-5", -3, std::nullopt},
      {"653 digits", std::string(652, '1') + "1", -1074, Error::Kind::kNoncanonicalDyadic},
      {"652 digits over the bound", std::string(652, '9'), -1074, Error::Kind::kContributionBound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Dyadic::from_canonical_parts(c.coefficient, c.exponent);
    if (c.error) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().kind, *c.error);
    } else {
      ASSERT_TRUE(result.ok()) << result.error().message();
      EXPECT_EQ(result->canonical_parts(), (Dyadic::CanonicalParts{c.coefficient, c.exponent}));
    }
  }
  EXPECT_EQ(Dyadic::from_canonical_parts("1", -1074)->units(), 1);
  // The exponent is shifted by 1074 to count units: -5 times 2^-3 is -5 times 2^1071 units.
  EXPECT_EQ(Dyadic::from_canonical_parts("-5", -3)->units(), mpz_class(-5) * pow2(1071));
}

TEST(Dyadic, CanonicalPartsReadBackForRandomValues) {
  std::mt19937_64 random(7);
  gmp_randclass state(gmp_randinit_default);
  state.seed(11);
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 1 to 2162 bits, so values stay below 2^2162 units, or 2^1088, which the
    // table above accepts.
    mpz_class k = state.get_z_bits(1 + random() % 2162);
    if (random() % 2) k = -k;
    const Dyadic value(k);
    const auto parts = value.canonical_parts();
    const auto back = Dyadic::from_canonical_parts(parts.coefficient, parts.exponent);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->units(), k);
  }
}

TEST(Dyadic, RoundsToTheNearestDoubleWithTiesToEven) {
  struct Case {
    const char* name;
    mpz_class k;
    double expected;
  };
  const double smallest = std::numeric_limits<double>::denorm_min();
  // From 2^53 units on, doubles are two units apart. 2^53 + 1 lies midway between 2^53 and 2^53 +
  // 2 and goes down to the even significand; 2^53 + 3 goes up to 2^53 + 4 for the same reason.
  const Case cases[] = {
      {"zero", 0, 0.0},
      {"one unit", 1, smallest},
      {"largest subnormal", pow2(52) - 1, std::numeric_limits<double>::min() - smallest},
      {"smallest normal", pow2(52), std::numeric_limits<double>::min()},
      {"tie rounds down to even", pow2(53) + 1, std::ldexp(1.0, 53 - 1074)},
      {"tie rounds up to even", pow2(53) + 3, std::ldexp(std::ldexp(1.0, 53) + 4, -1074)},
      {"largest finite", (pow2(53) - 1) * pow2(2045), std::numeric_limits<double>::max()},
      {"negative one", -pow2(1074), -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = units(c.k).to_f64();
    ASSERT_TRUE(result.ok());
    // Comparing bits also catches a zero with the wrong sign, which == would let through.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*result), std::bit_cast<std::uint64_t>(c.expected));
  }
  // The first value lies exactly midway between the largest double, 2^2098 - 2^2045 units, and
  // 2^2098. The tie goes to the even side, which is already out of range.
  const mpz_class overflowing[] = {pow2(2098) - pow2(2044), pow2(2098), pow2(1088 + 1074)};
  for (const auto& k : overflowing) {
    const auto result = units(k).to_f64();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "signed parameter is not finite binary64");
  }
  // A valid exact contribution can be too large for a double, so reading succeeds and only the
  // conversion fails.
  EXPECT_FALSE(Dyadic::from_canonical_parts("1", 1088)->to_f64().ok());
}

TEST(Dyadic, ConvertsEveryFiniteDoubleExactlyAndBack) {
  EXPECT_EQ(Dyadic::from_f64(1.0).units(), pow2(1074));
  EXPECT_EQ(Dyadic::from_f64(std::numeric_limits<double>::denorm_min()).units(), 1);
  EXPECT_EQ(Dyadic::from_f64(-0.0).units(), 0);
  // A count of zero units has no sign, so -0.0 comes back as +0.0.
  EXPECT_FALSE(std::signbit(*Dyadic::from_f64(-0.0).to_f64()));
  std::mt19937_64 random(3);
  for (int i = 0; i < 100000; ++i) {
    // Random bit patterns reach subnormals and both ends of the range, which evenly spread values
    // would hardly touch. Infinities and NaN have no exact count and are skipped.
    const double x = std::bit_cast<double>(random());
    if (!std::isfinite(x)) continue;
    const auto back = Dyadic::from_f64(x).to_f64();
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(*back, x);
  }
}

}  // namespace
}  // namespace ime::signed_choice
