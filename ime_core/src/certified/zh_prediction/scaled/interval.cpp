/*
 * Builds enclosing intervals from integers and doubles and does arithmetic on them by choosing,
 * for each result endpoint, the operand endpoints that give the extreme value. Lower endpoints are
 * computed with downward rounding and upper ones with upward rounding, so an enclosure of the
 * operands leads to an enclosure of the result. Conversions shift the leading bit to bit 52 before
 * creating a bound, which is why they can dereference validation_bound directly.
 */
#include "certified/zh_prediction/scaled/interval.h"

#include <bit>
#include <cmath>
#include <limits>

#include "base/fatal.h"

namespace ime::zh_prediction::scaled {
namespace {

void check(const Interval& x) {
  if (x.hi < x.lo) fatal("scaled interval endpoints are inverted");
}

// n as a bound rounded in the given direction (exact below 2^53).
Bound integer_bound(std::uint64_t n, bool up) {
  if (n == 0) return Bound::zero();
  const int u = 63 - std::countl_zero(n);
  if (u <= 52) return *Bound::validation_bound(n << (52 - u), u);
  const int dropped = u - 52;
  const std::uint64_t head = n >> dropped;
  const bool inexact = (n & ((std::uint64_t{1} << dropped) - 1)) != 0;
  const Bound truncated = *Bound::validation_bound(head, u);
  if (!up || !inexact) return truncated;
  // Adds one unit in the last place of the truncated value, with any carry left to add_directed.
  // For n = 2^53 + 1, truncation gives 2^53, the unit is 2, and the upper bound is 2^53 + 2.
  return Bound::add_directed(truncated, *Bound::validation_bound(SIG_MIN, u - 52), true);
}

}  // namespace

Interval Interval::one() {
  const Bound one{1.0, 0};
  return {one, one};
}

Interval Interval::from_u64(std::uint64_t n) { return {integer_bound(n, false), integer_bound(n, true)}; }

Result<Interval> Interval::from_f64_exact(double x) {
  IME_TRY_ASSIGN(parts, dyadic_parts(x));
  if (parts.significand == 0) return zero();
  const int u = 63 - std::countl_zero(parts.significand);
  // Moving the leading bit to bit 52 also normalises subnormals: 2^-1074 arrives as significand 1
  // and leaves as 1.0 with exponent -1074. No bits are lost, so one point serves as both
  // endpoints.
  const auto point = *Bound::validation_bound(parts.significand << (52 - u), parts.exponent + u);
  return Interval{point, point};
}

Result<Interval> Interval::from_integer_head(std::uint64_t head, std::uint64_t shift, bool inexact) {
  if (head >= SIG_LIMIT || (inexact && (head < SIG_MIN || shift == 0))) return fail("invalid_integer_head");
  if (head == 0) return zero();
  const auto u = static_cast<std::uint64_t>(63 - std::countl_zero(head));
  // Tested before the addition, because shift + u could wrap around 64 bits and then pass the
  // exponent check.
  if (shift > std::numeric_limits<std::uint64_t>::max() - u) return fail("exact_bit_count_overflow");
  const std::uint64_t top = shift + u;
  constexpr auto kMaxExponent = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (top > kMaxExponent) return fail("scaled_exponent_out_of_range");
  // top is the position of the integer's leading bit. Head 5 with shift 3 has u = 2 and top = 5,
  // giving 1.25 * 2^5 = 40.
  const auto lo = *Bound::validation_bound(head << (52 - u), static_cast<std::int64_t>(top));
  if (!inexact) return Interval{lo, lo};
  // head has 53 bits here, so head + 1 carries into a new bit only at 2^53.
  if (head + 1 == SIG_LIMIT) {
    // The carry needs exponent top + 1, which would overflow at the largest exponent.
    if (top == kMaxExponent) return fail("scaled_exponent_out_of_range");
    return Interval{lo, *Bound::validation_bound(SIG_MIN, static_cast<std::int64_t>(top) + 1)};
  }
  return Interval{lo, *Bound::validation_bound(head + 1, static_cast<std::int64_t>(top))};
}

Result<Interval> Interval::ratio_u64(std::uint64_t a, std::uint64_t b) { return div(from_u64(a), from_u64(b)); }

Interval Interval::add(const Interval& x, const Interval& y) {
  check(x);
  check(y);
  return {Bound::add_directed(x.lo, y.lo, false), Bound::add_directed(x.hi, y.hi, true)};
}

Interval Interval::mul(const Interval& x, const Interval& y) {
  check(x);
  check(y);
  return {Bound::mul_directed(x.lo, y.lo, false), Bound::mul_directed(x.hi, y.hi, true)};
}

Interval Interval::sub_nonnegative(const Interval& x, const Interval& y) {
  check(x);
  check(y);
  // The endpoints cross: the smallest difference takes the largest y, and the largest takes the
  // smallest y. [3, 4] - [1, 2] gives [1, 3].
  return {Bound::sub_nonnegative_directed(x.lo, y.hi, false), Bound::sub_nonnegative_directed(x.hi, y.lo, true)};
}

Interval Interval::scale_u64(const Interval& x, std::uint64_t k) {
  check(x);
  if (k == 0) return zero();
  return mul(x, from_u64(k));
}

Result<Interval> Interval::div(const Interval& x, const Interval& y) {
  check(x);
  check(y);
  // div_directed stops the process on a zero divisor, so this case must leave as a failure first.
  // A non-zero y.lo also makes y.hi non-zero.
  if (y.lo.is_zero()) return fail(kZeroDenominatorLowerBound);
  // [1, 2] / [4, 8] gives [1/8, 1/2]: each endpoint divides by the opposite end of y.
  return Interval{Bound::div_directed(x.lo, y.hi, false), Bound::div_directed(x.hi, y.lo, true)};
}

bool Interval::is_zero(const Interval& x) {
  check(x);
  // With lo <= hi, a zero upper endpoint forces the whole interval to zero. An interval such as
  // [0, 1] is not zero, although its value might be.
  return x.hi.is_zero();
}

bool Interval::lower_exceeds_upper(const Interval& x, const Interval& y) {
  check(x);
  check(y);
  // Overlapping or touching intervals give false in both argument orders, so false does not prove
  // that y is at least x.
  return !x.lo.is_zero() && x.lo > y.hi;
}

double Interval::estimate_ln(const Interval& x) {
  check(x);
  if (x.hi.is_zero()) return -std::numeric_limits<double>::infinity();
  // The logarithm of a zero lower endpoint is -inf and would swamp the average, so the upper
  // endpoint stands alone.
  if (x.lo.is_zero()) return x.hi.estimate_ln();
  return (x.lo.estimate_ln() + x.hi.estimate_ln()) / 2.0;
}

std::pair<std::string, std::string> Interval::display_endpoints(const Interval& x) {
  check(x);
  return {x.lo.display(), x.hi.display()};
}

std::string Interval::display(const Interval& x) {
  auto [lo, hi] = display_endpoints(x);
  return "[" + lo + ", " + hi + "]";
}

}  // namespace ime::zh_prediction::scaled
