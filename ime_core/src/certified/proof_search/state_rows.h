#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "base/nanoseconds.h"
#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/suffix.h"
#include "certified/proof_recent/score_bounds.h"
#include "certified/proof_search/arc.h"
#include "certified/proof_search/bound_layer.h"

// The steps that every bound layer takes at one position: arcs gathered into
// groups by word, the position's default bound over the groups, and one
// recent state per previous word with its sparse row of overridden arcs.
namespace ime::proof_search {

using Intervals = std::map<std::uint32_t, proof_recent::ScoreInterval>;
using OverrideIntervals = std::map<proof_recent::ContextWord, proof_recent::ScoreInterval>;

// The arcs of one word leaving a position, and the bound of their bonus plus
// their completion, before the word's transition.
struct WordGroup {
  proof_numeric::Suffix bound;
  std::vector<std::uint64_t> arcs;
};
using WordGroups = std::map<std::uint32_t, WordGroup>;

// Adds an arc whose completion is bounded by `child` to its word's group.
Status join_group(WordGroups& groups, const Arc& arc, const proof_numeric::Suffix& child);

// The largest of the groups' bounds extended by their words' complete
// intervals; none without groups. A word without an interval fails with
// `missing_interval`.
Result<std::optional<proof_numeric::Suffix>> default_bound(const WordGroups& groups,
                                                           const Intervals& complete,
                                                           const char* missing_interval,
                                                           const ImeQueryToken* token);

// What the default layer counts while it builds its rows.
struct RowStatistics {
  std::uint64_t exception_row_entries_visited = 0;
  std::uint64_t exception_group_matches = 0;
  std::uint64_t exception_arc_supports = 0;
  std::uint64_t sparse_nonempty_rows = 0;
  std::uint64_t recent_states = 0;
  std::uint64_t temporary_row_capacity_peak_bytes = 0;
  Nanoseconds sparse_range_build_ns = 0;
};

// The consistency guards of one layer's rows.
struct RowMessages {
  const char* missing_child;
  const char* duplicate_ordinal;
};

// The bound to continue with after an arc in the layer being built, none when
// the arc cannot continue there.
using ChildRule = std::function<std::optional<proof_numeric::Suffix>(const Arc& arc)>;

// Builds the state of a position under `previous`: the default bound joined
// with every group whose word the overrides of `previous` name, and the
// sparse row of those groups' arcs appended to the layer's lists.
Result<RecentState> build_state(BoundLayer& layer, const WordGroups& groups,
                                const proof_numeric::Suffix& fallback, PreviousWord previous,
                                std::span<const Arc> arcs, const OverrideIntervals& overrides,
                                const ChildRule& child, const RowMessages& messages,
                                RowStatistics& statistics, const ImeQueryToken* token);

}  // namespace ime::proof_search
