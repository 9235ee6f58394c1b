/*
 * Bounds the rest of a path for one bundle node under one previous word. context_bundle looks up
 * the state, starts from the node's shared bound and raises it by the row entries inside the
 * node's ordinal range. Two binary searches cut out that part of the row, and a bottom-up walk of
 * its segment tree takes the maximum.
 */
#include "certified/proof_search/bound_layer.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "certified/proof_numeric/counter_json.h"

namespace ime::proof_search {
namespace {

using proof_numeric::saturating_add;

// The first of [lo, hi) whose ordinal is not below `ordinal` (or above it
// when `after`), counting every probe.
std::uint64_t search_row(const std::vector<std::uint32_t>& index, std::uint64_t lo, std::uint64_t hi,
                         std::uint64_t ordinal, bool after, std::uint64_t& probes) {
  // Needs increasing ordinals within the row. With ordinals 2, 5, 9, searching for 5 gives the
  // offset of 5, or that of 9 when `after` is set.
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    saturating_add(probes);
    const bool before = after ? index[mid] <= ordinal : index[mid] < ordinal;
    if (before) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Each field is maximized on its own, so the three may come from different slots.
void take(SparseSlot& into, const SparseSlot& slot, RangeStatistics& statistics) {
  into.value = std::fmax(into.value, slot.value);
  into.magnitude = std::fmax(into.magnitude, slot.magnitude);
  into.count = std::max(into.count, slot.count);
  saturating_add(statistics.range_nodes_read);
  saturating_add(statistics.range_field_max_operations, 3);
}

}  // namespace

const RecentState* BoundLayer::state(std::uint64_t position, PreviousWord previous) const {
  if (position >= recent_states.size()) return nullptr;
  const auto found = recent_states[position].find(previous);
  return found == recent_states[position].end() ? nullptr : &found->second;
}

Result<proof_numeric::Suffix> BoundLayer::context_bundle(std::uint64_t position, PreviousWord previous,
                                                         std::uint64_t index, const char* missing_state,
                                                         RangeStatistics& statistics) const {
  if (index >= bundle.size()) fatal("bundle index out of range");
  const Bundle& node = bundle[index];
  const RecentState* found = state(position, previous);
  if (found == nullptr) return fail(missing_state);
  // The node's own bound stays in the maximum even where the context's entries are lower, so the
  // value never drops below it.
  SparseSlot best{node.suffix.value, node.suffix.magnitude, node.suffix.count};
  saturating_add(statistics.range_queries);
  if (found->sparse_len > 0) {
    const std::uint64_t row_start = found->sparse_start;
    const std::uint64_t row_end = row_start + found->sparse_len;
    const std::uint64_t l =
        search_row(sparse_index, row_start, row_end, node.first, false, statistics.range_binary_comparisons);
    const std::uint64_t r =
        search_row(sparse_index, row_start, row_end, node.last, true, statistics.range_binary_comparisons);
    // The segment tree keeps its leaves at [len, 2 len) of the state's slots.
    const std::uint64_t len = found->sparse_len;
    const SparseSlot* slots = sparse_tree.data() + found->tree_start;
    // An odd lo is a right child and is taken alone, as is the left child just below an odd hi;
    // otherwise the walk moves to the parents. For row ordinals 2, 5, 9 and node range 3 to 9, l
    // and r lie 1 and 3 past the row start, so lo = 4 and hi = 6, and only slot 2, the parent of 4
    // and 5, is read.
    for (std::uint64_t lo = l - row_start + len, hi = r - row_start + len; lo < hi; lo /= 2, hi /= 2) {
      if (lo % 2 == 1) take(best, slots[lo++], statistics);
      if (hi % 2 == 1) take(best, slots[--hi], statistics);
    }
  }
  return proof_numeric::Suffix::create(best.count, best.value, best.magnitude);
}

std::uint64_t BoundLayer::state_count() const {
  std::uint64_t states = 0;
  for (const StateMap& states_here : recent_states) states += states_here.size();
  return states;
}

}  // namespace ime::proof_search
