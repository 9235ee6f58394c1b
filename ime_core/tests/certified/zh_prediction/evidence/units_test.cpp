/*
 * Checks the conversion of a nonnegative double into an exact integer count of the smallest
 * subnormal, 2^-1074, so that evidence can be added without rounding. The conversion runs under an
 * Arithmetic, which can stop it through a cancellation token or a limit on integer bits, and these
 * tests cover both along with the refused values.
 */
#include "certified/zh_prediction/evidence/units.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/query_token.h"

namespace ime::zh_prediction::evidence {
namespace {

// Parsing from hex text and then shifting builds integers of over two thousand bits that no
// literal could hold.
mpz_class shifted(const char* hex, unsigned shift) { return mpz_class(hex, 16) << shift; }

TEST(EvidenceUnits, CountsEveryDoubleExactlyInSmallestSubnormals) {
  // Expected values: the double as an exact fraction times 2^1074, written
  // as odd part and shift.
  struct Case {
    const char* name;
    double x;
    mpz_class units;
  };
  const Case cases[] = {
      {"zero", 0.0, 0},
      {"negative zero", -0.0, 0},
      {"smallest subnormal", std::numeric_limits<double>::denorm_min(), 1},
      {"largest subnormal", std::nextafter(std::numeric_limits<double>::min(), 0.0),
       shifted("fffffffffffff", 0)},
      {"smallest normal", std::numeric_limits<double>::min(), shifted("1", 52)},
      {"one", 1.0, shifted("1", 1074)},
      {"one and a half", 1.5, shifted("3", 1073)},
      {"prior weight", 7.0 / 3.0, shifted("12aaaaaaaaaaab", 1023)},
      {"largest finite", std::numeric_limits<double>::max(), shifted("1fffffffffffff", 2045)},
  };
  // As an example, 7/3 is the odd integer 0x12aaaaaaaaaaab times 2^-51, and counting in units of
  // 2^-1074 adds 1074 to the exponent, which gives the shift of 1023.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    numeric::ExactStats stats;
    numeric::Arithmetic arithmetic(stats, nullptr);
    const auto got = units(c.x, arithmetic);
    ASSERT_TRUE(got.ok()) << got.error().message;
    EXPECT_EQ(*got, c.units);
  }
  EXPECT_EQ(one_in_units(), shifted("1", 1074));
}

TEST(EvidenceUnits, RefusesWhatIsNoWeightAndStopsWhenCancelled) {
  numeric::ExactStats stats;
  numeric::Arithmetic arithmetic(stats, nullptr);
  // Negative zero is accepted as zero, but the smallest negative subnormal is already refused, so
  // the sign test must not round small values away.
  for (const double x :
       {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), -1.0,
        -std::numeric_limits<double>::denorm_min()}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(units(x, arithmetic).error().message, "invalid_nonnegative_evidence");
  }

  ImeQueryToken token;
  token.cancel();
  numeric::Arithmetic cancelled(stats, &token);
  EXPECT_EQ(units(1.0, cancelled).error().message, "cancelled");
  // The token is looked at before the value.
  EXPECT_EQ(units(std::nan(""), cancelled).error().message, "cancelled");
}

TEST(EvidenceUnits, NormalValuesAreAdmittedAgainstTheBitBudget) {
  numeric::ExactStats stats;
  stats.max_bits_limit = 1000;
  numeric::Arithmetic arithmetic(stats, nullptr);
  // 1.0 is 2^1074 units, an integer of 1075 bits, which is over the limit of 1000.
  EXPECT_EQ(units(1.0, arithmetic).error().message, "budget_exceeded_exact_bits");
  // A subnormal needs no shift, so it fits any budget.
  EXPECT_EQ(*units(std::numeric_limits<double>::denorm_min() * 5, arithmetic), 5);

  // The arithmetic sees changes made to stats after its construction, so lifting the limit here
  // lets the same call succeed. It then records the 1075 bits as the largest size.
  stats.max_bits_limit.reset();
  ASSERT_TRUE(units(1.0, arithmetic).ok());
  EXPECT_EQ(stats.max_bits, 1075u);
}

}  // namespace
}  // namespace ime::zh_prediction::evidence
