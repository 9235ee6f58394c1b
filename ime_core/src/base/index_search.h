#pragma once

#include <concepts>

namespace ime {

// The first index of [lo, hi) for which `before` is false, or hi when there
// is none: a binary search over tables read in place, which hand no container
// to the standard algorithms. `before` must hold for a leading run of the
// indexes only.
template <std::unsigned_integral Index, class Before>
Index first_where_not(Index lo, Index hi, Before before) {
  while (lo < hi) {
    const Index mid = lo + (hi - lo) / 2;
    if (before(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace ime
