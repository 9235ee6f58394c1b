#pragma once

#include <algorithm>
#include <concepts>
#include <ranges>

namespace ime {

// The first index of [lo, hi) for which `before` is false, or hi when there
// is none: a binary search over tables read in place, which hand no container
// to the standard algorithms. `before` must hold for a leading run of the
// indexes only.
template <std::unsigned_integral Index, class Before>
Index first_where_not(Index lo, Index hi, Before before) {
  const auto indexes = std::views::iota(lo, hi);
  const auto at = std::ranges::partition_point(indexes, before);
  return at == indexes.end() ? hi : *at;
}

}  // namespace ime
