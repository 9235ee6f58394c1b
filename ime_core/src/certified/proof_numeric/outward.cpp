/*
 * Steps a double to its neighbour by changing its bit pattern by one, since neighbours of one sign
 * have consecutive patterns. The sum, product and quotient helpers compute first and then pass
 * through up() or down(), which refuse NaN and infinity, so an overflow comes back as an error.
 */
#include "certified/proof_numeric/outward.h"

#include <bit>
#include <cmath>

namespace ime::proof_numeric {
namespace {

constexpr std::uint64_t kSmallestSubnormalBits = 1;
constexpr std::uint64_t kNegativeSmallestSubnormalBits = 0x8000000000000001ULL;

double step_pattern(double x, std::int64_t delta) {
  return std::bit_cast<double>(std::bit_cast<std::int64_t>(x) + delta);
}

Result<double> finite_result(double r) {
  if (!std::isfinite(r)) return fail(kNonfinite);
  return r;
}

}  // namespace

Result<double> finite(double x) { return finite_result(x); }

Result<double> up(double x) {
  if (!std::isfinite(x)) return fail(kNonfinite);
  // Zero needs its own case: +0 would take the -1 step below and turn into all ones, a NaN.
  if (x == 0.0) return std::bit_cast<double>(kSmallestSubnormalBits);
  // The pattern of a negative double is its magnitude with the sign bit set,
  // so stepping the magnitude down moves towards zero.
  return finite_result(step_pattern(x, x > 0.0 ? 1 : -1));
}

Result<double> down(double x) {
  if (!std::isfinite(x)) return fail(kNonfinite);
  if (x == 0.0) return std::bit_cast<double>(kNegativeSmallestSubnormalBits);
  return finite_result(step_pattern(x, x > 0.0 ? -1 : 1));
}

Result<double> add_up(double a, double b) { return up(a + b); }

Result<double> mul_up(double a, double b) {
  // A NaN passes this test and is refused by up().
  if (a < 0.0 || b < 0.0) return fail(kNegativeProduct);
  return up(a * b);
}

Result<double> div_up(double a, double b) {
  if (a < 0.0 || b <= 0.0) return fail(kInvalidQuotient);
  return up(a / b);
}

Result<double> mul_down(double a, double b) {
  if (a <= 0.0 || b <= 0.0) return fail(kNonpositiveFactor);
  auto r = down(a * b);
  if (!r) return r;
  // A product that rounds to 2^-1074 steps down to zero, and one that underflows to zero steps
  // below it.
  if (*r <= 0.0) return fail(kNonpositiveDenominator);
  return r;
}

Result<double> power_up(double base, std::uint64_t n) {
  // n = 0 gives exactly 1.0, with no outward step.
  double r = 1.0;
  for (std::uint64_t i = 0; i < n; ++i) {
    auto next = mul_up(r, base);
    if (!next) return next;
    r = *next;
  }
  return r;
}

int binary_exponent(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>(bits >> 52);
  if (biased != 0) return biased - 1023;
  // The highest set bit b of a subnormal stands for 2^(b - 1074), so pattern 1 gives -1074.
  return 63 - std::countl_zero(bits) - 1074;
}

}  // namespace ime::proof_numeric
