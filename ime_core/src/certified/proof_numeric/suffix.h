#pragma once

#include <cstdint>

#include "base/result.h"

namespace ime::proof_numeric {

// A finite sum of doubles as computed (`value`), a bound of the sum of its
// terms' magnitudes and the number of rounded additions behind it, from which
// a guaranteed upper bound of the exact sum is derived.
struct Suffix {
  double value = 0;
  double magnitude = 0;
  std::uint64_t count = 0;
  // count * u / (1 - count * u) for u = 2^-53, rounded up; 0 without additions.
  double gamma = 0;
  // count * 2^-1074 / (1 - count * u), rounded up: the underflow allowance.
  double floor = 0;

  // With no additions value and magnitude are kept unchecked.
  static Result<Suffix> create(std::uint64_t count, double value, double magnitude);

  // An upper bound of x plus the exact sum this suffix summarises.
  Result<double> upper(double x) const;
};

}  // namespace ime::proof_numeric
