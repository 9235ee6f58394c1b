/*
 * Edits one word graph in place between queries, so that arcs ending before the first changed
 * position keep their ordinals and kept marks. A query's edits run as `pop` to cut the tail,
 * `push` for each new end in ascending order, then `finish`, which alone renews the position
 * count, reachability and revision; until then those still describe the previous query. A `push`
 * or `finish` that fails with a status clears everything, so the caller must build again from the
 * first end.
 */
#include "engine/zh_realtime/kept_graph.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

#include "base/fatal.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"

namespace ime::zh_realtime {

KeptGraph::KeptGraph() { clear(); }

void KeptGraph::clear() {
  // A new object rather than an emptied one: holders of the earlier pointer keep theirs, revisions
  // start again from 0, and the numbering set by `number_with` is gone with the old graph.
  graph_ = std::shared_ptr<Graph>(new Graph());
  graph_->by_start_.resize(1);
  graph_->reachable_.assign(1, true);
  in_span_.clear();
  changed_ = false;
}

void KeptGraph::number_with(std::shared_ptr<const ArcNumbering> numbering) {
  graph_->numbering_ = std::move(numbering);
}

std::size_t KeptGraph::last_end() const { return graph_->ends_.empty() ? 0 : graph_->ends_.back().first; }

void KeptGraph::pop(std::size_t from) {
  Graph& graph = *graph_;
  const auto first = std::lower_bound(graph.ends_.begin(), graph.ends_.end(), from,
                                      [](const auto& end, std::size_t position) { return end.first < position; });
  if (first == graph.ends_.end()) return;
  // Arcs are stored by ascending end, so one ordinal splits them: with ends_ {(1,0), (2,3),
  // (4,7)}, pop(3) finds (4,7) and keeps ordinals 0 to 6.
  const std::size_t cut = first->second;
  graph.ends_.erase(first, graph.ends_.end());
  graph.arcs_.resize(cut);
  graph.pieces_.resize(cut);
  graph.kept_.resize(cut);
  in_span_.resize(cut);
  // Each start's list ascends, so the dropped arcs are its tail.
  for (std::vector<std::size_t>& starting : graph.by_start_) {
    while (!starting.empty() && starting.back() >= cut) starting.pop_back();
  }
  // Several edits before one `finish` merge into a single change, recorded at the lowest position
  // touched.
  changed_from_ = changed_ ? std::min(changed_from_, from) : from;
  changed_ = true;
}

Status KeptGraph::push(std::size_t end, Ending ending, const ImeQueryToken* token) {
  const std::size_t count = ending.arcs.size();
  if (ending.pieces.size() != count || ending.ranking.size() != count || ending.protection.size() != count ||
      ending.in_span.size() != count)
    fatal("one piece list, ranking, protection and number per arc");
  const auto refused = [&](Status status) {
    clear();
    return status;
  };
  if (auto status = proof_search::check(token); !status) return refused(std::move(status));
  if (end <= last_end() && !graph_->ends_.empty()) return refused(fail(kInvalidGraph));
  // An end without arcs leaves no entry in `ends_`, where each entry must name a real first
  // ordinal for `pop` to cut at.
  if (count == 0) return {};
  Graph& graph = *graph_;
  const std::size_t first = graph.arcs_.size();
  for (std::size_t i = 0; i < count; ++i) {
    WordArc& arc = ending.arcs[i];
    if (arc.end != end || arc.start >= arc.end) return refused(fail(kInvalidGraph));
    if (!std::isfinite(arc.bonus)) return refused(fail(proof_numeric::kNonfinite));
    arc.ordinal = first + i;
  }
  if (graph.by_start_.size() <= end) graph.by_start_.resize(end + 1);
  for (WordArc& arc : ending.arcs) {
    graph.by_start_[arc.start].push_back(arc.ordinal);
    graph.arcs_.push_back(std::move(arc));
  }
  graph.pieces_.insert(graph.pieces_.end(), std::make_move_iterator(ending.pieces.begin()),
                       std::make_move_iterator(ending.pieces.end()));
  in_span_.insert(in_span_.end(), ending.in_span.begin(), ending.in_span.end());
  graph.ends_.emplace_back(end, first);
  // The new arcs share an end no older arc has, so no group reaches back past `first` and the
  // older marks stay valid.
  if (auto marked = graph.mark_kept(
          first, ending.ranking, [&](std::size_t ordinal) { return ending.protection[ordinal - first]; }, token);
      !marked)
    return refused(std::move(marked));
  changed_from_ = changed_ ? std::min(changed_from_, end) : end;
  changed_ = true;
  return {};
}

Status KeptGraph::finish(std::size_t positions, std::size_t consumed, std::span<const SpanBase> bases,
                         const ImeQueryToken* token) {
  const auto refused = [&](Status status) {
    clear();
    return status;
  };
  if (last_end() > positions) return refused(fail(kInvalidGraph));
  Graph& graph = *graph_;
  graph.by_start_.resize(positions + 1);
  graph.positions_ = positions;
  graph.consumed_ = consumed;
  if (auto marked = graph.mark_reachable(token); !marked) return refused(std::move(marked));
  if (!bases.empty()) {
    for (WordArc& arc : graph.arcs_) {
      const auto span = std::lower_bound(bases.begin(), bases.end(), arc, [](const SpanBase& base, const WordArc& a) {
        return std::tie(base.start, base.end) < std::tie(a.start, a.end);
      });
      if (span == bases.end() || span->start != arc.start || span->end != arc.end)
        return refused(fail(kInvalidGraph));
      // The place within the span is kept apart from the base because bases are supplied afresh to
      // each `finish`: base 40 and place 2 give 42. An arc whose span has no base fails the whole
      // graph.
      arc.number = span->base + in_span_[arc.ordinal];
    }
  }
  // An entry is added even when nothing changed; positions + 1 then lies past every position and
  // so lowers no minimum in `unchanged_since`.
  graph.changed_from_.push_back(changed_ ? changed_from_ : positions + 1);
  changed_ = false;
  return {};
}

}  // namespace ime::zh_realtime
