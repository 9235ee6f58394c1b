/*
 * Converts doubles to exact integer masses by taking their bit pattern apart, so no rounding takes
 * place.
 */
#include "certified/zh_prediction/evidence/units.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/big_integer.h"

namespace ime::zh_prediction::evidence {

mpz_class one_in_units() {
  mpz_class one;
  mpz_setbit(one.get_mpz_t(), kUnitsPerOneLog2);
  return one;
}

Result<mpz_class> units(double x, numeric::Arithmetic& arithmetic) {
  IME_TRY(arithmetic.check());
  if (!std::isfinite(x) || x < 0) return fail(kInvalidNonnegativeEvidence);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t exponent = (bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // Zero and subnormals count their fraction bits as units (-0.0 has none).
  if (exponent == 0) return big_from_u64(fraction);
  // The implicit leading bit is restored first. For 1.0 the exponent field is 1023 and the
  // fraction 0, giving 2^52 shifted by 1022, or 2^1074, the same as one_in_units.
  return arithmetic.shift_left(big_from_u64(fraction | (std::uint64_t{1} << 52)), exponent - 1);
}

}  // namespace ime::zh_prediction::evidence
