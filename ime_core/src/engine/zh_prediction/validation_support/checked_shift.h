#pragma once

#include <cstdint>

#include <gmpxx.h>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"

namespace ime::zh_prediction::validation_support {

// The bit length (0 for zero) of the integer shifted left under the
// arithmetic's bit budget and token, whose failures pass through.
Result<std::uint64_t> checked_shift_fixture(const mpz_class& integer, std::uint64_t shift,
                                            numeric::Arithmetic& arithmetic);

}  // namespace ime::zh_prediction::validation_support
