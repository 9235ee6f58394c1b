#pragma once

#include <bit>
#include <compare>
#include <cstdint>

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

}  // namespace ime
