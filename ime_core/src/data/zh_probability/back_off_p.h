#pragma once

#include "base/query_token.h"
#include "base/result.h"
#include "data/zh_probability/probability_row.h"

namespace ime::zh_probability::detail {

// What a count lexicon keeps of the base where no row knows the word.
inline constexpr double kBackOffFloor = 0.15;

// The context probability shared by the owned and the borrowed form, over
// any row type with a `mode` and a row estimate `estimate(row, base)` that
// may be cancelled. Both forms must give the same bits, so both run this.
template <class Row, class Estimate>
Result<double, QueryCancelled> context_probability(const Row* lower, const Row& context_row, bool skip,
                                                   bool direct, double x, Estimate estimate) {
  if (skip) return x;
  if (direct) {
    if (lower != nullptr) {
      IME_TRY_ASSIGN(lowered, estimate(*lower, x));
      x = lowered;
    }
  } else {
    const double b = kBackOffFloor * x;
    double backed = b;
    if (lower != nullptr) {
      IME_TRY_ASSIGN(y, estimate(*lower, lower->mode != RowMode::kReplace ? x : b));
      // A NaN is not above 0 either.
      if (y > 0) backed = y;
    }
    x = backed;
  }
  if (context_row.mode == RowMode::kAbsent) return x;
  return estimate(context_row, x);
}

}  // namespace ime::zh_probability::detail
