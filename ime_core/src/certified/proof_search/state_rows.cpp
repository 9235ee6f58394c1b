/*
 * Turns the usable arcs of one position into states, one per previous word. Arcs are first joined
 * into groups by word, without a transition interval, and the groups then give a default bound
 * that holds the complete intervals. Building a state starts from that default, joins in the words
 * that have an override under its previous word, and appends a row of those arcs' bounds to arrays
 * shared by the whole layer. Rows are located by offsets taken before appending, so states must be
 * built one after another. A failure can leave a partial row behind, so the layer must then be
 * discarded.
 */
#include "certified/proof_search/state_rows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "certified/proof_numeric/counter_json.h"
#include "certified/proof_search/check.h"
#include "certified/proof_search/suffix_bounds.h"

namespace ime::proof_search {
namespace {

using proof_numeric::saturating_add;
using proof_numeric::Suffix;

struct RowEntry {
  std::uint64_t ordinal;
  Suffix bound;
};

// Each field is maximised on its own, so the result may match neither input: (3, 1, 4) and (2, 5,
// 1) give (3, 5, 4).
SparseSlot larger(const SparseSlot& a, const SparseSlot& b) {
  return {std::fmax(a.value, b.value), std::fmax(a.magnitude, b.magnitude), std::max(a.count, b.count)};
}

// Appends the row's ordinals and its segment tree: leaves at [len, 2 len),
// inner node j the maximum of 2j and 2j + 1, slot 0 unused.
Status append_row(BoundLayer& layer, const std::vector<RowEntry>& entries, RecentState& state,
                  const ImeQueryToken* token) {
  const std::uint64_t len = entries.size();
  state.sparse_len = len;
  // An empty row adds nothing to the shared arrays, and its zero length marks it as having no
  // slots to read.
  if (len == 0) return {};
  for (const RowEntry& entry : entries)
    layer.sparse_index.push_back(static_cast<std::uint32_t>(entry.ordinal));
  const std::uint64_t base = layer.sparse_tree.size();
  layer.sparse_tree.resize(base + 2 * len, SparseSlot{-std::numeric_limits<double>::infinity(), 0, 0});
  // The pointer is taken after the resize, which may move the storage. The base has to be read
  // before it, while the size still marks the start of this row.
  SparseSlot* slots = layer.sparse_tree.data() + base;
  for (std::uint64_t i = 0; i < len; ++i) {
    IME_TRY(check(token));
    const Suffix& bound = entries[i].bound;
    slots[len + i] = {bound.value, bound.magnitude, bound.count};
  }
  // Runs downwards so that both children are ready before their parent. With three entries the
  // leaves are slots 3 to 5, slot 2 joins 4 and 5, and slot 1 joins 2 and 3. With one entry the
  // loop does not run, and the leaf in slot 1 is already the root.
  for (std::uint64_t j = len - 1; j >= 1; --j) {
    IME_TRY(check(token));
    slots[j] = larger(slots[2 * j], slots[2 * j + 1]);
  }
  return {};
}

}  // namespace

// The group's bound contains the arc's bonus and what follows the arc, but not the transition into
// the word. That part is added later, once the interval for a previous word is known.
Status join_group(WordGroups& groups, const Arc& arc, const Suffix& child) {
  IME_TRY_ASSIGN(taken, with_bonus(child, arc.bonus));
  const auto [slot, inserted] = groups.try_emplace(arc.word, WordGroup{taken, {}});
  if (!inserted) {
    IME_TRY_ASSIGN(joined, join(slot->second.bound, taken));
    slot->second.bound = joined;
  }
  slot->second.arcs.push_back(arc.ordinal);
  return {};
}

// The result is empty only when there are no groups. A word without a complete interval fails the
// whole call, since leaving it out would lose its paths from the bound.
Result<std::optional<Suffix>> default_bound(const WordGroups& groups, const Intervals& complete,
                                            const char* missing_interval, const ImeQueryToken* token) {
  std::optional<Suffix> best;
  for (const auto& [word, group] : groups) {
    IME_TRY(check(token));
    const auto interval = complete.find(word);
    if (interval == complete.end()) return fail(missing_interval);
    IME_TRY_ASSIGN(extended, extend_group(group.bound, interval->second.lo, interval->second.hi));
    if (best) {
      IME_TRY_ASSIGN(joined, join(*best, extended));
      best = joined;
    } else {
      best = extended;
    }
  }
  return best;
}

Result<RecentState> build_state(BoundLayer& layer, const WordGroups& groups, const Suffix& fallback,
                                PreviousWord previous, std::span<const Arc> arcs,
                                const OverrideIntervals& overrides, const ChildRule& child,
                                const RowMessages& messages, RowStatistics& statistics,
                                const ImeQueryToken* token) {
  // The offsets are the current ends of the shared arrays, which is where this state's row will
  // begin.
  RecentState state{fallback, layer.sparse_index.size(), 0, layer.sparse_tree.size()};
  std::vector<RowEntry> entries;
  // Overrides are ordered by previous word and then by word, so one previous word's entries form a
  // contiguous run, and word 0 is the lowest key it can start with.
  for (auto it = overrides.lower_bound({previous, 0}); it != overrides.end() && it->first.first == previous;
       ++it) {
    IME_TRY(check(token));
    saturating_add(statistics.exception_row_entries_visited);
    const auto group = groups.find(it->first.second);
    // The override concerns a word that no usable arc at this position carries, so it affects
    // neither the bound nor the row.
    if (group == groups.end()) continue;
    const auto arcs_start = std::chrono::steady_clock::now();
    const auto [lo, hi] = it->second;
    saturating_add(statistics.exception_group_matches);
    saturating_add(statistics.exception_arc_supports, group->second.arcs.size());
    IME_TRY_ASSIGN(extended, extend_group(group->second.bound, lo, hi));
    // The override is joined to the fallback and does not replace it, so the word's
    // complete-interval bound stays part of the state.
    IME_TRY_ASSIGN(joined, join(state.suffix, extended));
    state.suffix = joined;
    for (const std::uint64_t ordinal : group->second.arcs) {
      IME_TRY(check(token));
      const Arc& arc = arcs[ordinal];
      const auto continuation = child(arc);
      // Grouped arcs had a continuation when their group was formed, so the rule passed in must be
      // the one used for grouping.
      if (!continuation) return fail(messages.missing_child);
      IME_TRY_ASSIGN(bound, arc_suffix(*continuation, lo, hi, arc.bonus));
      entries.push_back({ordinal, bound});
    }
    statistics.sparse_range_build_ns += elapsed_nanoseconds(arcs_start);
  }

  const auto row_start = std::chrono::steady_clock::now();
  // Entries arrive word by word, not by ordinal: arcs 2 and 9 of one word followed by arc 5 of the
  // next must become 2, 5, 9. Sorting also places equal ordinals side by side, which the duplicate
  // check below relies on.
  std::sort(entries.begin(), entries.end(),
            [](const RowEntry& a, const RowEntry& b) { return a.ordinal < b.ordinal; });
  IME_TRY(check(token));
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].ordinal == entries[i - 1].ordinal) return fail(messages.duplicate_ordinal);
  }
  IME_TRY(append_row(layer, entries, state, token));
  statistics.sparse_range_build_ns += elapsed_nanoseconds(row_start);

  if (!entries.empty()) saturating_add(statistics.sparse_nonempty_rows);
  saturating_add(statistics.recent_states);
  // Keeps the largest figure over all states sharing this statistics object, whereas the other
  // counters add up.
  statistics.temporary_row_capacity_peak_bytes =
      std::max<std::uint64_t>(statistics.temporary_row_capacity_peak_bytes, 32 * entries.capacity());
  return state;
}

}  // namespace ime::proof_search
