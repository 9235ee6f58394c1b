/*
 * Wraps interval arithmetic so that a cancelled query gets a failure rather than a number. The
 * functions pass their work as a lambda to controlled, which runs it between two looks at the
 * token; failures of the arithmetic itself, such as a zero denominator, pass through unchanged if
 * the token is still clear.
 */
#include "certified/zh_prediction/scaled/interval_scalar.h"

namespace ime::zh_prediction::scaled::scalar {
namespace {

// Runs one interval operation between two token checks.
template <class Operation>
Result<Interval> controlled(const ImeQueryToken* token, Operation operation) {
  if (cancelled(token)) return fail("cancelled");
  Result<Interval> value = operation();
  // This check comes before value is returned, so cancellation replaces even a failure that the
  // operation produced.
  if (cancelled(token)) return fail("cancelled");
  return value;
}

}  // namespace

Result<Interval> ratio(std::uint64_t numerator, std::uint64_t denominator, const ImeQueryToken* token) {
  return controlled(token, [&] { return Interval::ratio_u64(numerator, denominator); });
}

Result<Interval> dyadic(double x, const ImeQueryToken* token) {
  return controlled(token, [&] { return Interval::from_f64_exact(x); });
}

Result<Interval> plus(const Interval& a, const Interval& b, const ImeQueryToken* token) {
  return controlled(token, [&] { return Result<Interval>(Interval::add(a, b)); });
}

Result<Interval> times(const Interval& a, const Interval& b, const ImeQueryToken* token) {
  return controlled(token, [&] { return Result<Interval>(Interval::mul(a, b)); });
}

Result<Interval> quotient(const Interval& a, const Interval& b, const ImeQueryToken* token) {
  return controlled(token, [&] { return Interval::div(a, b); });
}

}  // namespace ime::zh_prediction::scaled::scalar
