/*
 * Turns the number of additions behind a sum into an allowance for their rounding errors. create()
 * prepares gamma and floor once, and upper() applies them to each x, rounding every step upward so
 * the result stays a bound.
 */
#include "certified/proof_numeric/suffix.h"

#include <bit>
#include <cmath>

#include "certified/proof_numeric/outward.h"

namespace ime::proof_numeric {

Result<Suffix> Suffix::create(std::uint64_t count, double value, double magnitude) {
  if (count == 0) return Suffix{value, magnitude, 0, 0.0, 0.0};
  // Beyond 2^52 the count is no longer exact as a double.
  if (count >= (std::uint64_t{1} << 52)) return fail("domain_error: inexact operation count");
  const auto n = static_cast<double>(count);
  IME_TRY_ASSIGN(nu, up(n * 0x1p-53));
  // Rounded down, because a smaller divisor makes both quotients below larger and so keeps them
  // upper bounds.
  IME_TRY_ASSIGN(den, down(1 - nu));
  if (den <= 0.0) return fail("domain_error: sum error denominator");
  IME_TRY_ASSIGN(gamma, div_up(nu, den));
  IME_TRY_ASSIGN(units, mul_up(n, std::bit_cast<double>(std::uint64_t{1})));
  IME_TRY_ASSIGN(floor, div_up(units, den));
  return Suffix{value, magnitude, count, gamma, floor};
}

Result<double> Suffix::upper(double x) const {
  if (count == 0) return finite(x);
  IME_TRY_ASSIGN(t, up(std::fabs(x) + magnitude));
  if (t < 0.0 || gamma < 0.0) return fail(kNegativeProduct);
  IME_TRY_ASSIGN(scaled, up(t * gamma));
  IME_TRY_ASSIGN(e, up(scaled + floor));
  IME_TRY_ASSIGN(sum, up(x + value));
  return up(e + sum);
}

}  // namespace ime::proof_numeric
