#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "base/result.h"
#include "certified/proof_numeric/suffix.h"
#include "certified/proof_search/bundle.h"

namespace ime::proof_search {

// The word before a position; absent is the start of the text and sorts
// before every word.
using PreviousWord = std::optional<std::uint32_t>;

// A position under one previous word: the bound of the best completion from
// there, and where the state's sparse row lies. A row holds the arcs whose
// transition interval depends on the previous word; it occupies
// sparse_index[sparse_start, +sparse_len) and a segment tree of 2 * sparse_len
// slots from sparse_tree[tree_start]. Start and tree offsets are recorded
// even for an empty row.
struct RecentState {
  proof_numeric::Suffix suffix;
  std::uint64_t sparse_start = 0;
  std::uint64_t sparse_len = 0;
  std::uint64_t tree_start = 0;
};

using StateMap = std::map<PreviousWord, RecentState>;

// One slot of a sparse segment tree: the parts of a bound a maximum needs.
struct SparseSlot {
  double value;
  double magnitude;
  std::uint64_t count;
};

// The work of contextual bundle queries, as the range maximum counts it.
struct RangeStatistics {
  std::uint64_t range_queries = 0;
  std::uint64_t range_binary_comparisons = 0;
  std::uint64_t range_nodes_read = 0;
  std::uint64_t range_field_max_operations = 0;

  friend bool operator==(const RangeStatistics&, const RangeStatistics&) = default;
};

// Everything one way of walking a lattice needs to bound the rest of a path:
// per arc the bound of the best completion that starts with it (absent where
// the arc is unusable), per position the root of a bundle tree over its
// usable arcs, and per position and previous word a recent state. All lists
// are immutable once built.
struct BoundLayer {
  std::vector<std::optional<proof_numeric::Suffix>> pending;
  std::vector<Bundle> bundle;
  std::vector<std::optional<Choice>> choice;
  std::vector<StateMap> recent_states;
  std::vector<std::uint32_t> sparse_index;
  std::vector<SparseSlot> sparse_tree;

  // The state of the position under the previous word, if any.
  const RecentState* state(std::uint64_t position, PreviousWord previous) const;

  // The bound of bundle node `index` at the position under the previous word:
  // the node's own bound joined with the sparse entries of the state whose
  // ordinals lie in the node's range. Fails with `missing_state` when the
  // position has no such state.
  Result<proof_numeric::Suffix> context_bundle(std::uint64_t position, PreviousWord previous,
                                               std::uint64_t index, const char* missing_state,
                                               RangeStatistics& statistics) const;

  std::uint64_t state_count() const;
};

}  // namespace ime::proof_search
