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

  graph.reachable_.assign(positions + 1, false);
  graph.reachable_[positions] = true;
  for (std::size_t p = positions; p-- > 0;) {
    IME_TRY(proof_search::check(token));
    for (const std::size_t i : graph.by_start_[p]) {
      if (graph.reachable_[arcs[i].end]) {
        graph.reachable_[p] = true;
        break;
      }
    }
  }

  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    IME_TRY(proof_search::check(token));
    groups[{arcs[i].start, arcs[i].end, lane_of(arcs[i].mode, arcs[i].flags)}].push_back(i);
  }
  graph.kept_.assign(arcs.size(), false);
  for (auto& [key, members] : groups) {
    IME_TRY(proof_search::check(token));
    std::stable_sort(members.begin(), members.end(),
                     [&](std::size_t a, std::size_t b) { return total_order(ranking[a], ranking[b]) > 0; });
    for (std::size_t k = 0; k < members.size(); ++k) {
      IME_TRY(proof_search::check(token));
      graph.kept_[members[k]] = k < kGroupKeep || protected_ids.contains(arcs[members[k]].word);
    }
  }

  graph.arcs_ = std::move(arcs);
  graph.positions_ = positions;
  graph.consumed_ = consumed;
  return std::shared_ptr<const Graph>(new Graph(std::move(graph)));
}

}  // namespace ime::zh_realtime
