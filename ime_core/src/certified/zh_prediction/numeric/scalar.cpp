/*
 * Builds an interval for a ratio of big integers by enclosing each integer and dividing the two
 * enclosures.
 */
#include "certified/zh_prediction/numeric/scalar.h"

#include "certified/zh_prediction/numeric/integer_interval.h"

namespace ime::zh_prediction::numeric {

Result<scaled::Interval> Scalar<scaled::Interval>::integer_ratio(const mpz_class& n, const mpz_class& d,
                                                                 Arithmetic& arithmetic) {
  IME_TRY(arithmetic.check());
  // Testing the integer itself, before any enclosure, gives the same error text as
  // `Rational::make`.
  if (sgn(d) == 0) return fail(kZeroDenominator);
  IME_TRY_ASSIGN(numerator, integer_interval(n, arithmetic));
  IME_TRY_ASSIGN(denominator, integer_interval(d, arithmetic));
  IME_TRY_ASSIGN(value, Interval::div(numerator, denominator));
  IME_TRY(arithmetic.check());
  return value;
}

}  // namespace ime::zh_prediction::numeric
