#pragma once

#include "base/result.h"
#include "certified/proof_numeric/suffix.h"

// The ways a search bound grows: every sum is rounded upward, so a bound
// stays above the exact score it stands for.
namespace ime::proof_search {

using proof_numeric::Suffix;

// No further score: the bound at the end of the lattice.
Suffix empty_suffix();

// Adds a transition interval [lo, hi] to a group bound: its upper end to the
// value, its larger magnitude to the magnitude, one addition.
Result<Suffix> extend_group(const Suffix& group, double lo, double hi);

// The bound of taking an arc with transition interval [lo, hi] and its bonus,
// then continuing as `child` says: two additions more than the child.
Result<Suffix> arc_suffix(const Suffix& child, double lo, double hi, double bonus);

// The component-wise maximum of two bounds (count, value and magnitude each
// the larger, a NaN side losing), which bounds everything either bounds.
Result<Suffix> join(const Suffix& a, const Suffix& b);

// A bound plus one more addition of `bonus`: the step from an arc's child to
// the arc's word group, before the word's transition interval is added.
Result<Suffix> with_bonus(const Suffix& child, double bonus);

}  // namespace ime::proof_search
