/*
 * Compares two candidates key by key and stops at the first key that separates them or leaves
 * their order open.
 */
#include "certified/zh_prediction/search/proved_order.h"

#include <array>
#include <utility>

#include "base/saturating_add.h"

namespace ime::zh_prediction::search {

using scaled::Interval;

ProvedOrder proved_order(const Candidate& a, const Interval& gain_a, const Candidate& b,
                         const Interval& gain_b, SearchCounters& counters) {
  const std::array<std::pair<const Interval*, const Interval*>, 3> keys = {
      {{&gain_a, &gain_b}, {&a.utility, &b.utility}, {&a.probability, &b.probability}}};
  for (const auto& [x, y] : keys) {
    saturating_add(counters.interval_comparisons);
    if (Interval::lower_exceeds_upper(*x, *y)) return ProvedOrder::kGreater;
    if (Interval::lower_exceeds_upper(*y, *x)) return ProvedOrder::kLess;
    // Equal intervals with width prove nothing, since the true values may differ: [1, 3] against
    // [1, 3] is unproven, while [2, 2] against [2, 2] moves on to the next key.
    const bool same_point = x->lo == x->hi && *x == *y;
    if (!same_point) {
      saturating_add(counters.unproven_comparisons);
      return ProvedOrder::kUnproven;
    }
  }
  // Reached when all three keys are equal points, so kEqual means the surfaces match too.
  if (a.surface < b.surface) return ProvedOrder::kGreater;
  if (b.surface < a.surface) return ProvedOrder::kLess;
  return ProvedOrder::kEqual;
}

}  // namespace ime::zh_prediction::search
