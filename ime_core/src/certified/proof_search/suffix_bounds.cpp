/*
 * Each sum goes through `up` before the next one uses it, and Suffix::create makes the final
 * triple, so a failure in either is passed to the caller. The count grows with the additions a
 * bound stands for, beside its value and magnitude.
 */
#include "certified/proof_search/suffix_bounds.h"

#include <algorithm>
#include <cmath>

#include "certified/proof_numeric/outward.h"

namespace ime::proof_search {
namespace {

// For [-7, -2] this gives 7; taking the upper end alone would understate the size.
double larger_magnitude(double lo, double hi) { return std::fmax(std::fabs(lo), std::fabs(hi)); }

}  // namespace

using proof_numeric::up;

Suffix empty_suffix() { return Suffix{}; }

Result<Suffix> extend_group(const Suffix& group, double lo, double hi) {
  IME_TRY_ASSIGN(value, up(group.value + hi));
  IME_TRY_ASSIGN(magnitude, up(larger_magnitude(lo, hi) + group.magnitude));
  return Suffix::create(group.count + 1, value, magnitude);
}

Result<Suffix> arc_suffix(const Suffix& child, double lo, double hi, double bonus) {
  IME_TRY_ASSIGN(taken, up(hi + bonus));
  IME_TRY_ASSIGN(value, up(taken + child.value));
  IME_TRY_ASSIGN(own_magnitude, up(std::fabs(bonus) + larger_magnitude(lo, hi)));
  IME_TRY_ASSIGN(magnitude, up(own_magnitude + child.magnitude));
  return Suffix::create(child.count + 2, value, magnitude);
}

// Maxima need no rounding, and the parts may come from different sides: (3, -1, 4) with (2, -0.5,
// 6) gives (3, -0.5, 6).
Result<Suffix> join(const Suffix& a, const Suffix& b) {
  return Suffix::create(std::max(a.count, b.count), std::fmax(a.value, b.value),
                        std::fmax(a.magnitude, b.magnitude));
}

Result<Suffix> with_bonus(const Suffix& child, double bonus) {
  IME_TRY_ASSIGN(value, up(child.value + bonus));
  IME_TRY_ASSIGN(magnitude, up(child.magnitude + std::fabs(bonus)));
  return Suffix::create(child.count + 1, value, magnitude);
}

}  // namespace ime::proof_search
