#pragma once

#include <cstdint>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/scaled/interval.h"

// The interval side of the prediction's common number interface. Every
// operation but is_zero looks at the query token before computing and again
// after, and returns "cancelled" instead of a value once it is set.
namespace ime::zh_prediction::scaled::scalar {

inline Interval zero() { return Interval::zero(); }
inline Interval one() { return Interval::one(); }
inline bool is_zero(const Interval& x) { return Interval::is_zero(x); }

Result<Interval> ratio(std::uint64_t numerator, std::uint64_t denominator, const ImeQueryToken* token);
Result<Interval> dyadic(double x, const ImeQueryToken* token);
Result<Interval> plus(const Interval& a, const Interval& b, const ImeQueryToken* token);
Result<Interval> times(const Interval& a, const Interval& b, const ImeQueryToken* token);
Result<Interval> quotient(const Interval& a, const Interval& b, const ImeQueryToken* token);

}  // namespace ime::zh_prediction::scaled::scalar
