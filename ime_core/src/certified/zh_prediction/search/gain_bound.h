#pragma once

#include <cstdint>

#include "certified/zh_prediction/scaled/bound.h"
#include "certified/zh_prediction/scaled/interval.h"

namespace ime::zh_prediction::search {

// No surface is longer than 64 UTF-16 units, so nothing below a node saves
// more than 64 characters.
inline constexpr std::uint64_t kMaxSurfaceUnits = 64;

// An upper bound on the gain of anything below a node of this mass.
inline scaled::Bound gain_bound(const scaled::Interval& mass) {
  return scaled::Interval::scale_u64(mass, kMaxSurfaceUnits).hi;
}

}  // namespace ime::zh_prediction::search
