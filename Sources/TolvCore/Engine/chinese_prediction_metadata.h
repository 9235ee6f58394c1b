#pragma once

#include <cstdint>
#include <string>

namespace tolv::core {

// One end of a certified interval: mantissa × 2^exponent2. Well formed when
// zero (mantissa +0.0, exponent2 0) or normalised (1 <= mantissa < 2), so that
// the exponent decides first and the mantissa only between equal exponents.
struct ChinesePredictionBound {
  double mantissa = 0;
  std::int64_t exponent2 = 0;

  bool isZero() const { return mantissa == 0 && exponent2 == 0; }

  friend bool operator==(const ChinesePredictionBound&, const ChinesePredictionBound&) = default;
  // Any bound with mantissa 0 lies below every bound with another mantissa;
  // the others compare by exponent2, then mantissa. Two bounds with mantissa 0
  // are in no order (neither is less), whatever their exponents.
  friend bool operator<(const ChinesePredictionBound& a, const ChinesePredictionBound& b);
  friend bool operator>(const ChinesePredictionBound& a, const ChinesePredictionBound& b) { return b < a; }
  friend bool operator<=(const ChinesePredictionBound& a, const ChinesePredictionBound& b) { return !(b < a); }
  friend bool operator>=(const ChinesePredictionBound& a, const ChinesePredictionBound& b) { return !(a < b); }
};

// A certified range [lo, hi] of a non-negative quantity.
struct ChinesePredictionInterval {
  ChinesePredictionBound lo;
  ChinesePredictionBound hi;

  // Both ends well formed, finite and non-negative (-0.0 included among the
  // refused), and lo <= hi.
  bool isValid() const;

  friend bool operator==(const ChinesePredictionInterval&, const ChinesePredictionInterval&) = default;
};

// The certified numbers of one predicted word, in the order of the page.
struct ChinesePredictionMetadata {
  std::string word;
  ChinesePredictionInterval probability;
  ChinesePredictionInterval utility;
  ChinesePredictionInterval marginalGain;

  // Exact, word bytes included.
  friend bool operator==(const ChinesePredictionMetadata&, const ChinesePredictionMetadata&) = default;
};

}  // namespace tolv::core
