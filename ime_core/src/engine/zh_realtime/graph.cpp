/*
 * Indexes word arcs by start position and derives which arcs survive pruning and which positions
 * can still reach the end. `create` checks a finished arc list, then runs `mark_reachable` and
 * `mark_kept` over all of it; `KeptGraph` uses the same two steps on a graph it grows in place.
 * Both rely on an arc's ordinal being its index in `arcs_` and `kept_`.
 */
#include "engine/zh_realtime/graph.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "base/fatal.h"
#include "base/total_order.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"

namespace ime::zh_realtime {
namespace {

// Arcs per (start, end, lane) that stay without the language model's
// support.
constexpr std::size_t kGroupKeep = 48;

}  // namespace

std::size_t lane_of(std::uint8_t mode, std::uint8_t flags) {
  const std::size_t mode_class = mode == 1 ? 1 : mode == 3 ? 2 : 0;
  // The masked flag is multiplied as it stands, so lanes stay below kLanes only while kSwappedFlag
  // is 1: mode 3 swapped then gives 2 + 3 = 5.
  return mode_class + 3 * (flags & kSwappedFlag);
}

Result<std::shared_ptr<const Graph>> Graph::create(std::vector<WordArc> arcs, std::size_t positions,
                                                   std::size_t consumed, std::span<const double> ranking,
                                                   const std::set<std::uint32_t>& protected_ids,
                                                   const ImeQueryToken* token) {
  IME_TRY(proof_search::check(token));
  if (ranking.size() != arcs.size()) fatal("one ranking score per arc");
  Graph graph;
  graph.by_start_.resize(positions + 1);
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    IME_TRY(proof_search::check(token));
    const WordArc& arc = arcs[i];
    if (arc.ordinal != i || arc.start >= arc.end || arc.end > positions) return fail(kInvalidGraph);
    if (!std::isfinite(arc.bonus)) return fail(proof_numeric::kNonfinite);
    graph.by_start_[arc.start].push_back(i);
  }
  graph.arcs_ = std::move(arcs);
  graph.positions_ = positions;
  graph.consumed_ = consumed;
  IME_TRY(graph.mark_reachable(token));
  IME_TRY(graph.mark_kept(
      0, ranking, [&](std::size_t ordinal) { return protected_ids.contains(graph.arcs_[ordinal].word); }, token));
  return std::shared_ptr<const Graph>(new Graph(std::move(graph)));
}

Status Graph::mark_reachable(const ImeQueryToken* token) {
  reachable_.assign(positions_ + 1, false);
  reachable_[positions_] = true;
  // Going backwards, each arc ends at a position already settled, so one pass is enough: with
  // positions 3 and arcs 0-1, 0-2 and 1-3, position 2 stays false, 1 becomes true through 3, and 0
  // through 1.
  for (std::size_t p = positions_; p-- > 0;) {
    IME_TRY(proof_search::check(token));
    for (const std::size_t i : by_start_[p]) {
      if (reachable_[arcs_[i].end]) {
        reachable_[p] = true;
        break;
      }
    }
  }
  return {};
}

Status Graph::mark_kept(std::size_t first, std::span<const double> ranking,
                        const std::function<bool(std::size_t ordinal)>& is_protected, const ImeQueryToken* token) {
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::vector<std::size_t>> groups;
  for (std::size_t i = first; i < arcs_.size(); ++i) {
    IME_TRY(proof_search::check(token));
    groups[{arcs_[i].start, arcs_[i].end, lane_of(arcs_[i].mode, arcs_[i].flags)}].push_back(i);
  }
  kept_.resize(arcs_.size(), false);
  for (auto& [key, members] : groups) {
    IME_TRY(proof_search::check(token));
    // `ranking` begins at the arc `first`, hence the offset. Equal scores stay in ordinal order,
    // so the lower ordinal wins the last kept place.
    std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
      return total_order(ranking[a - first], ranking[b - first]) > 0;
    });
    for (std::size_t k = 0; k < members.size(); ++k) {
      IME_TRY(proof_search::check(token));
      // A protected arc displaces no other: a group of 60 with one protected arc ranked 55th keeps
      // 49.
      kept_[members[k]] = k < kGroupKeep || is_protected(members[k]);
    }
  }
  return {};
}

proof_search::Arc Graph::freeze(std::size_t ordinal) const {
  if (!numbering_) return arcs_[ordinal].freeze();
  WordArc numbered = arcs_[ordinal];
  numbered.number = numbering_->number(numbered);
  return numbered.freeze();
}

std::size_t Graph::furthest_reach() const {
  std::vector<bool> reached(positions_ + 1, false);
  reached[0] = true;
  std::size_t furthest = 0;
  // Arcs come by their start or by their end: either way every arc into an
  // arc's start comes before it.
  for (const WordArc& arc : arcs_) {
    if (!reached[arc.start]) continue;
    reached[arc.end] = true;
    // A pending end still counts as reached, so later arcs can go on from it; it just cannot be
    // the answer itself.
    if (!arc.end_pending && arc.end > furthest) furthest = arc.end;
  }
  return furthest;
}

std::size_t Graph::unchanged_since(std::size_t revision) const {
  std::size_t unchanged = positions_ + 1;
  // With changes {4, 6, 5}, revision 1 gives min(6, 5) = 5, so positions 0 to 4 stand. Without
  // later changes the result is positions_ + 1.
  for (std::size_t i = revision; i < changed_from_.size(); ++i) unchanged = std::min(unchanged, changed_from_[i]);
  return unchanged;
}

}  // namespace ime::zh_realtime
