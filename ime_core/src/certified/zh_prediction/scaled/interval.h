#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/result.h"
#include "certified/zh_prediction/scaled/bound.h"

namespace ime::zh_prediction::scaled {

inline constexpr const char* kZeroDenominatorLowerBound = "numerically_unproven: denominator lower bound is zero";

// A non-negative value known to lie in [lo, hi]: lo is always rounded down
// and hi up, so the exact value stays inside. Every operation first checks
// that its operands have lo <= hi; an inverted interval is a broken
// invariant and stops the process.
struct Interval {
  Bound lo;
  Bound hi;

  static Interval zero() { return {}; }
  static Interval one();

  // Exact below 2^53; longer values are widened by one unit above.
  static Interval from_u64(std::uint64_t n);
  // The point interval of a finite non-negative double.
  static Result<Interval> from_f64_exact(double x);
  // Encloses an integer whose leading bits are `head` followed by `shift`
  // further bits, which are all zero unless `inexact`; an inexact head has
  // exactly 53 bits and at least one dropped bit.
  static Result<Interval> from_integer_head(std::uint64_t head, std::uint64_t shift, bool inexact);
  // [a] / [b]; b = 0 fails as a division by zero does.
  static Result<Interval> ratio_u64(std::uint64_t a, std::uint64_t b);

  static Interval add(const Interval& x, const Interval& y);
  static Interval mul(const Interval& x, const Interval& y);
  // Clamped at zero: there are no negative values.
  static Interval sub_nonnegative(const Interval& x, const Interval& y);
  static Interval scale_u64(const Interval& x, std::uint64_t k);
  // Fails when y.lo is zero, whatever x is.
  static Result<Interval> div(const Interval& x, const Interval& y);

  static bool is_zero(const Interval& x);
  // True when x is proved larger than y: x.lo > y.hi.
  static bool lower_exceeds_upper(const Interval& x, const Interval& y);
  // A point estimate of ln for ordering heuristics, never a bound.
  static double estimate_ln(const Interval& x);

  static std::pair<std::string, std::string> display_endpoints(const Interval& x);
  // "[lo, hi]" in the bound display form.
  static std::string display(const Interval& x);

  bool operator==(const Interval&) const = default;
};

}  // namespace ime::zh_prediction::scaled
