/*
 * Measures the bits of a GMP integer after a budgeted left shift, answering zero separately
 * because mpz_sizeinbase reports one digit for it.
 */
#include "engine/zh_prediction/validation_support/checked_shift.h"

namespace ime::zh_prediction::validation_support {

Result<std::uint64_t> checked_shift_fixture(const mpz_class& integer, std::uint64_t shift,
                                            numeric::Arithmetic& arithmetic) {
  IME_TRY_ASSIGN(shifted, arithmetic.shift_left(integer, shift));
  if (shifted == 0) return std::uint64_t{0};
  return static_cast<std::uint64_t>(mpz_sizeinbase(shifted.get_mpz_t(), 2));
}

}  // namespace ime::zh_prediction::validation_support
