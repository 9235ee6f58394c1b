/*
 * Computes sums and fractions in natural-log form, rearranged so that large inputs do not overflow
 * midway.
 */
#include "chinese/input_channel/log_space.h"

#include <cmath>
#include <limits>

namespace ime::input_channel {

double log_add(double a, double b) {
  constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
  if (a == kMinusInfinity) return b;
  if (b == kMinusInfinity) return a;
  const double larger = std::max(a, b);
  const double smaller = std::min(a, b);
  // The exponent is at most zero, so exp cannot overflow; equal inputs give a + ln 2.
  return larger + std::log1p(std::exp(smaller - larger));
}

namespace log_pattern {

double log_fraction(double a, double b) {
  const double ratio = b / a;
  if (std::isfinite(ratio)) return -std::log1p(ratio);
  return std::log(a) - std::log(b) - std::log1p(a / b);
}

}  // namespace log_pattern
}  // namespace ime::input_channel
