/*
 * Checks the error envelope that accompanies log_score: its scalar constants, its table of errors
 * by binary exponent, and the interval functions that use the table. An argument selects an error
 * through the magnitude of its exponent; bounds then widens the logarithms of an interval by such
 * errors, and signed_bounds adds a pair of offsets on top. Expected values are exact doubles, and
 * the interval ends are recomputed with down and up in the same order of steps, since another
 * order could round differently.
 */
#include "certified/proof_numeric/envelope.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"

namespace ime::proof_numeric {
namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double unit(std::uint64_t n) { return std::bit_cast<double>(n); }

// Built on first use and shared by the tests, which only read it.
const Envelope& envelope() {
  static const Envelope built = *Envelope::create();
  return built;
}

TEST(Envelope, DerivesTheDocumentedScalarsBitForBit) {
  struct Case {
    const char* name;
    double Envelope::*field;
    double expected;
  };
  const Case cases[] = {
      {"argument_bound", &Envelope::argument_bound, 0.3333333333333336},
      {"argument_error", &Envelope::argument_error, 7.401486830834381e-17},
      {"argument_square_bound", &Envelope::argument_square_bound, 0.11111111111111134},
      {"horner_gamma", &Envelope::horner_gamma, 3.552713678800516e-15},
      {"horner_error", &Envelope::horner_error, 2.6645352591003915e-15},
      {"square_error", &Envelope::square_error, 1.0408340855860884e-17},
      {"argument_propagation", &Envelope::argument_propagation, 1.6653345369377368e-16},
      {"truncation_error", &Envelope::truncation_error, 1.2264989266714408e-17},
      {"series_error", &Envelope::series_error, 2.853742042916741e-15},
      {"series_bound", &Envelope::series_bound, 0.7500000000000041},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing bit patterns leaves no tolerance and would also tell 0.0 from -0.0.
    EXPECT_EQ(bits(envelope().*c.field), bits(c.expected));
  }
  // The double nearest to 1/3 ends in ...555, so this bound lies five representable steps above
  // it.
  EXPECT_EQ(bits(envelope().argument_bound), 0x3FD555555555555AULL);
}

TEST(Envelope, TableHasOneEntryPerExponentMagnitudeGrowingToTheSubnormalEnd) {
  struct Case {
    std::size_t index;
    double expected;
  };
  const Case cases[] = {
      {0, 2.937008769763629e-15},
      {1, 3.1464295128572197e-15},
      {52, 1.3826887410630331e-14},
      {1023, 2.1717442895450663e-13},
      {1074, 2.2785488685227974e-13},
  };
  // Magnitudes run from 0 to 1074, the latter belonging to the smallest subnormal, 2^-1074. Large
  // numbers get no further than 1023.
  ASSERT_EQ(envelope().errors.size(), 1075u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(bits(envelope().errors[c.index]), bits(c.expected));
  }
  // Strict growth makes the last entry the maximum of the table.
  for (std::size_t i = 1; i < envelope().errors.size(); ++i) {
    ASSERT_GT(envelope().errors[i], envelope().errors[i - 1]) << i;
  }
}

// The sign of the exponent is dropped: 0.5 is 2^-1 and 3.0 is 1.5 * 2^1, so both use entry 1.
// Subnormals count by their true exponent, so the largest of them, just under 2^-1022, shares
// entry 1023 with the largest finite double.
TEST(Envelope, ErrorLooksUpTheMagnitudeOfTheBinaryExponent) {
  const auto& e = envelope();
  EXPECT_EQ(*e.error(1.0), e.errors[0]);
  EXPECT_EQ(*e.error(0.5), e.errors[1]);
  EXPECT_EQ(*e.error(3.0), e.errors[1]);
  EXPECT_EQ(*e.error(unit(1)), e.errors[1074]);
  EXPECT_EQ(*e.error(0x1p-1022), e.errors[1022]);
  EXPECT_EQ(*e.error(unit(0x000FFFFFFFFFFFFFULL)), e.errors[1023]);
  EXPECT_EQ(*e.error(1.7976931348623157e308), e.errors[1023]);
  for (double bad : std::initializer_list<double>{0.0, -1.0, INFINITY, NAN}) {
    EXPECT_EQ(e.error(bad).error().message, "domain_error: log needs positive finite f64");
  }
}

TEST(Envelope, BoundsWidenEachEndByItsOwnAndTheLargerError) {
  const auto& e = envelope();
  const auto unit_bounds = *e.bounds(1, 1);
  EXPECT_EQ(unit_bounds.first, -5.874017539527259e-15);
  EXPECT_EQ(unit_bounds.second, 5.874017539527259e-15);
  // For the interval [1, 1] the logarithm is 0 and both ends have exponent 0. The same error,
  // about 2.937e-15, is therefore subtracted twice, giving about -5.874e-15.
  EXPECT_EQ(unit_bounds.first, *down(*down(-e.errors[0]) - e.errors[0]));

  const auto wide = *e.bounds(0.25, 1e10);
  // 0.25 is 2^-2 and 1e10 lies between 2^33 and 2^34, so the errors are entries 2 and 33. The
  // lower end loses its own entry 2 first and then the larger entry 33; the upper end gains entry
  // 33 twice.
  const double wider = e.errors[33];
  EXPECT_EQ(wide.first, *down(*down(*log_score(0.25) - e.errors[2]) - wider));
  EXPECT_EQ(wide.second, *up(wider + *up(*log_score(1e10) + e.errors[33])));
  EXPECT_LT(wide.first, std::log(0.25));
  EXPECT_GT(wide.second, std::log(1e10));

  EXPECT_EQ(e.bounds(2, 1).error().message, "domain_error: reversed log interval");
  EXPECT_EQ(e.bounds(0, 1).error().message, "domain_error: log needs positive finite f64");
  EXPECT_EQ(e.bounds(1, INFINITY).error().message, "domain_error: log needs positive finite f64");
}

TEST(Envelope, SignedBoundsShiftTheLogBoundsOutward) {
  const auto& e = envelope();
  const auto log_bounds = *e.bounds(2, 3);
  const auto shifted = *e.signed_bounds(2, 3, -1.5, 0.25);
  // The low offset goes to the low end and the high offset to the high end, roughly 0.693 - 1.5 =
  // -0.807 and 1.099 + 0.25 = 1.349.
  EXPECT_EQ(shifted.first, *down(-1.5 + log_bounds.first));
  EXPECT_EQ(shifted.second, *up(0.25 + log_bounds.second));
  EXPECT_EQ(e.signed_bounds(2, 3, 1, 0).error().message, "domain_error: reversed signed delta interval");
  // A NaN offset is reported as nonfinite, not as a reversed interval.
  EXPECT_EQ(e.signed_bounds(2, 3, NAN, 0).error().message, "domain_error: nonfinite operation/certificate");
  EXPECT_EQ(e.signed_bounds(3, 2, 0, 0).error().message, "domain_error: reversed log interval");
}

}  // namespace
}  // namespace ime::proof_numeric
