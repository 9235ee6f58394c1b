#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstdint>
#include <vector>

namespace ime {

// Compares two doubles in the IEEE 754 total order: -NaN < -inf < ... < -0.0
// < +0.0 < ... < +inf < +NaN.
inline std::strong_ordering total_order(double a, double b) {
  auto key = [](double x) {
    auto bits = std::bit_cast<std::int64_t>(x);
    // Negative values order backwards by magnitude: flip all but the sign.
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  };
  return key(a) <=> key(b);
}

// The sum of the values added smallest first from -0.0, so that it never
// depends on the order they were gathered in.
inline double ascending_sum(std::vector<double> values) {
  std::sort(values.begin(), values.end(), [](double a, double b) { return total_order(a, b) < 0; });
  double sum = -0.0;
  for (const double value : values) sum += value;
  return sum;
}

}  // namespace ime
