/*
 * Computes a natural logarithm from basic double arithmetic: reduce() splits x into exponent and
 * mantissa on the bit pattern, and log_score() adds exponent * ln 2 to a series for the mantissa's
 * logarithm.
 */
#include "certified/proof_numeric/log_score.h"

#include <array>
#include <bit>
#include <cmath>

#include "certified/proof_numeric/outward.h"

namespace ime::proof_numeric {
namespace {

constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kOneBits = 0x3FF0000000000000ULL;
constexpr double kLn2 = 0.6931471805599453;

// The doubles nearest to 1/(2k + 1), k = 0..15: the series 2 atanh(s) cut
// after its s^31 term.
constexpr std::array<double, 16> kSeries = {
    1.0,
    0.3333333333333333,
    0.2,
    0.14285714285714285,
    0.1111111111111111,
    0.09090909090909091,
    0.07692307692307693,
    0.06666666666666667,
    0.058823529411764705,
    0.05263157894736842,
    0.047619047619047616,
    0.043478260869565216,
    0.04,
    0.037037037037037035,
    0.034482758620689655,
    0.03225806451612903,
};

bool positive_finite(double x) { return std::isfinite(x) && x > 0.0; }

}  // namespace

Result<Reduced> reduce(double x) {
  if (!positive_finite(x)) return fail(kLogDomain);
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>(bits >> 52);
  if (biased != 0) {
    return Reduced{biased - 1023, std::bit_cast<double>(kOneBits | (bits & kFractionMask))};
  }
  // A subnormal has its highest set bit at 63 - z; the shift moves it to bit 52, where the mask
  // drops it as the implicit one. For 2^-1074 the pattern is 1, z is 63, the shift 52 and the
  // exponent -1074.
  const int z = std::countl_zero(bits);
  const std::uint64_t aligned = bits << (z - 11);
  return Reduced{-z - 1011, std::bit_cast<double>(kOneBits | (aligned & kFractionMask))};
}

Result<double> log_score(double x) {
  IME_TRY_ASSIGN(reduced, reduce(x));
  const double m = reduced.mantissa;
  // ln m = 2 atanh(s), with s in [0, 1/3) for m in [1, 2), so the series converges quickly. m = 1
  // gives s = 0.
  const double s = (m + (-1.0)) / (m + 1.0);
  const double z = s * s;
  double p = kSeries[15];
  for (int k = 14; k >= 0; --k) {
    p = p * z;
    p = p + kSeries[static_cast<std::size_t>(k)];
  }
  const double d = (s + s) * p;
  const double scaled_exponent = static_cast<double>(reduced.exponent) * kLn2;
  return finite(scaled_exponent + d);
}

}  // namespace ime::proof_numeric
