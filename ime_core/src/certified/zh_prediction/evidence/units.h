#pragma once

#include <gmpxx.h>

#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"

namespace ime::zh_prediction::evidence {

inline constexpr const char* kInvalidNonnegativeEvidence = "invalid_nonnegative_evidence";

// The mass unit of personal evidence is 2^-1074, the smallest subnormal
// double: every finite non-negative double is a whole number of units, so
// sums of weights are exact and independent of the order of addition.
inline constexpr unsigned kUnitsPerOneLog2 = 1074;

// 1.0 in mass units.
mpz_class one_in_units();

// x in mass units: "cancelled" once the token is set, then
// "invalid_nonnegative_evidence" for NaN, an infinity or a value below zero
// (-0.0 is zero). Normal values are shifted through the arithmetic, which
// admits their bits.
Result<mpz_class> units(double x, numeric::Arithmetic& arithmetic);

}  // namespace ime::zh_prediction::evidence
