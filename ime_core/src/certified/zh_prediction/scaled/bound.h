#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "base/result.h"

namespace ime::zh_prediction::scaled {

// Integer significands of non-zero bounds lie in [SIG_MIN, SIG_LIMIT).
inline constexpr std::uint64_t SIG_MIN = std::uint64_t{1} << 52;
inline constexpr std::uint64_t SIG_LIMIT = std::uint64_t{1} << 53;

// x = significand * 2^exponent exactly, for a finite non-negative double.
struct DyadicParts {
  std::uint64_t significand;
  std::int64_t exponent;

  bool operator==(const DyadicParts&) const = default;
};

// Zero (also -0.0) gives (0, 0); NaN, infinities and negative values fail.
Result<DyadicParts> dyadic_parts(double x);

// A non-negative dyadic number mantissa * 2^exponent2: a 53-bit significand
// stored as a double in [1, 2) and a full 64-bit exponent, so long products
// of probabilities neither underflow nor overflow. Zero is mantissa +0.0 with
// exponent2 0; a carry to 2.0 is always renormalised to 1.0 one exponent up.
struct Bound {
  double mantissa = 0.0;
  std::int64_t exponent2 = 0;

  static Bound zero() { return {}; }
  // A bound from a 53-bit significand in [SIG_MIN, SIG_LIMIT) and exponent.
  static Result<Bound> validation_bound(std::uint64_t significand, std::int64_t exponent);

  bool is_zero() const;
  // 2^52 + the 52 fraction bits of the mantissa; 0 for zero.
  std::uint64_t significand() const;

  // exponent2 * ln 2 + ln(mantissa); -inf for zero. An estimate, not a bound.
  double estimate_ln() const;

  // a + b, rounded down or up to 53 bits.
  static Bound add_directed(const Bound& a, const Bound& b, bool up);
  // max(a - b, 0), rounded down or up.
  static Bound sub_nonnegative_directed(const Bound& a, const Bound& b, bool up);
  // a * b, rounded down or up.
  static Bound mul_directed(const Bound& a, const Bound& b, bool up);
  // a / b, rounded down or up; b must not be zero.
  static Bound div_directed(const Bound& a, const Bound& b, bool up);

  // "0", or "0x1.<13 lower-case hex digits>p<exponent2>".
  std::string display() const;

  friend std::strong_ordering operator<=>(const Bound& a, const Bound& b);
  friend bool operator==(const Bound& a, const Bound& b) { return (a <=> b) == 0; }
};

}  // namespace ime::zh_prediction::scaled
