/*
 * Orders the ends of certified intervals without ever computing mantissa × 2^exponent2, so
 * exponents far beyond the range of a double still compare exactly, and checks that an interval's
 * ends have the form this ordering relies on.
 */
#include "TolvCore/Engine/chinese_prediction_metadata.h"

#include <cmath>

namespace tolv::core {
namespace {

// Finite with the sign bit clear: -0.0, negatives, infinities and NaN fail.
bool isFiniteNonNegative(double mantissa) { return std::isfinite(mantissa) && !std::signbit(mantissa); }

bool isNormalised(const ChinesePredictionBound& bound) { return bound.mantissa >= 1 && bound.mantissa < 2; }

}  // namespace

bool operator<(const ChinesePredictionBound& a, const ChinesePredictionBound& b) {
  if (b.mantissa == 0) return false;
  if (a.mantissa == 0) return true;
  if (a.exponent2 != b.exponent2) return a.exponent2 < b.exponent2;
  return a.mantissa < b.mantissa;
}

bool ChinesePredictionInterval::isValid() const {
  if (!isFiniteNonNegative(lo.mantissa)) return false;
  // A zero mantissa with exponent2 5 fails here: it is neither isZero() nor normalised.
  if (!lo.isZero() && !isNormalised(lo)) return false;
  if (!isFiniteNonNegative(hi.mantissa)) return false;
  if (hi.isZero()) return lo.mantissa == 0;
  if (!isNormalised(hi)) return false;
  return lo.mantissa == 0 || lo.exponent2 < hi.exponent2 || (lo.exponent2 == hi.exponent2 && lo.mantissa <= hi.mantissa);
}

}  // namespace tolv::core
