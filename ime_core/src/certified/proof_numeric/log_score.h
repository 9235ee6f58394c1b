#pragma once

#include <cstdint>

#include "base/result.h"

namespace ime::proof_numeric {

// x = mantissa * 2^exponent exactly, mantissa in [1, 2).
struct Reduced {
  std::int32_t exponent;
  double mantissa;
};

// Splits a positive finite double, subnormals included.
Result<Reduced> reduce(double x);

// Natural logarithm of a positive finite x by a fixed polynomial. Its error
// is bounded per binary exponent by Envelope::errors; the order of operations
// is part of that bound and must not change.
Result<double> log_score(double x);

}  // namespace ime::proof_numeric
