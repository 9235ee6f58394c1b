// The Chinese word search: every lexicon and user word that a stretch of a
// syllable graph may stand for, found by the walk of each start node
// (search_walk.h) and made into the arcs of each span it reached.

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "engine/engine/engine.h"
#include "engine/zh_query/search_state.h"
#include "engine/zh_query/search_walk.h"
#include "engine/zh_query/span_words.h"

namespace ime::engine {

using zh_search_walk::MadeSpan;
using zh_search_walk::StartWalk;

std::vector<zh_lattice::WordArc> ZhWordSearch::first_arcs() const {
  std::vector<zh_lattice::WordArc> arcs;
  for (const auto& list : from_start) arcs.insert(arcs.end(), list->arcs.begin(), list->arcs.end());
  return arcs;
}

void ZhSearchCounters::add(const ZhSearchCounters& other) {
  states += other.states;
  most_states = std::max(most_states, other.most_states);
  cap_binds += other.cap_binds;
  id_cap_binds += other.id_cap_binds;
  below_cut += other.below_cut;
  cut_dropped += other.cut_dropped;
  lifted += other.lifted;
}

Result<ZhWordSearch, QueryCancelled> Engine::zh_search_words_controlled(const pinyin::SylDag& graph,
                                                                        std::uint32_t layout,
                                                                        const ImeQueryToken* token,
                                                                        ZhArcDemand demand, ZhSearchState* kept,
                                                                        bool changed_only) const {
  auto found = zh_search_words_kept(graph, layout, token, demand, kept, changed_only);
  // A cancelled search may have taken part of the kept walk: nothing of it stays.
  if (!found && kept != nullptr) *kept = {};
  return found;
}

Result<ZhWordSearch, QueryCancelled> Engine::zh_search_words_kept(const pinyin::SylDag& graph, std::uint32_t layout,
                                                                  const ImeQueryToken* token, ZhArcDemand demand,
                                                                  ZhSearchState* kept, bool changed_only) const {
  if (cancelled(token)) return QueryCancelled{};
  if (!assets_->zh) fatal("zh assets");
  const bool by_pairs = !demand.every_word && zh_only_word_pairs_lift_unkept_words();
  if (!zh_unkept_words_stay_out() && !by_pairs) demand.every_word = true;
  if (!by_pairs) demand.context.reset();
  ZhSearchState fresh;
  ZhSearchState& previous = kept != nullptr ? *kept : fresh;
  // The kept walk holds no offers: under another demand it serves nothing.
  const bool same_demand = previous.demand.every_word == demand.every_word &&
                           previous.demand.focus == demand.focus && previous.demand.context == demand.context;
  const std::uint16_t agreed = same_demand ? zh_search_walk::kept_nodes(previous, graph, layout) : 0;

  ZhSearchState next;
  next.layout = layout;
  next.demand = demand;
  next.kept_nodes = agreed;
  zh_search_walk::Walker walker(*this, graph, layout, token);
  auto old_walk = previous.starts.begin();
  ZhWordSearch found;
  // The spans of each start in order of their end: a kept span's arcs
  // serve again; the others are made from their offers.
  const std::vector<std::uint16_t> starts = zh_search_walk::start_nodes(graph);
  std::vector<std::map<std::uint16_t, MadeSpan>> spans_of;
  // The arcs of a start walked afresh are all handed over.
  std::uint16_t changed_from = agreed;
  // With word pairs: the words of the arcs made so far, by their end node,
  // the contexts a decoder may carry at a later start.
  std::map<std::uint16_t, std::vector<std::uint32_t>> ending;
  if (by_pairs && demand.context) ending[0].push_back(*demand.context);
  for (const std::uint16_t start : starts) {
    if (cancelled(token)) return QueryCancelled{};
    while (old_walk != previous.starts.end() && old_walk->start < start) ++old_walk;
    StartWalk& walk = next.starts.emplace_back();
    walk.start = start;
    const bool reused = old_walk != previous.starts.end() && old_walk->start == start && agreed > start &&
                        walker.can_resume(*old_walk, agreed);
    if (reused) walk = std::move(*old_walk);
    if (!reused && start < changed_from) changed_from = start;
    zh_search_walk::MadeOffers made;
    if (!walker.walk(walk, reused ? agreed : 0, made)) return QueryCancelled{};

    std::map<std::uint16_t, MadeSpan>& spans = spans_of.emplace_back();
    if (reused) {
      for (auto& [end, span] : walk.spans) {
        if (end < agreed) spans.emplace(end, std::move(span));
      }
    }
    std::optional<zh_lifted_words::LiftedWords> lifted;
    if (by_pairs) lifted.emplace(assets().lexicon, std::move(ending[start]));
    for (const auto& [end, arrivals] : made) {
      if (arrivals.offers.plain.empty() && arrivals.offers.swapped.empty()) continue;
      MadeSpan& span = spans[end];
      auto arcs = zh_span_words::span_arcs(*this, {start, end}, arrivals.offers, demand,
                                           lifted ? &*lifted : nullptr, span.counters, token);
      if (!arcs) return QueryCancelled{};
      span.arcs = std::move(arcs).value();
      span.counters.id_cap_binds += arrivals.id_cap_binds;
    }
    if (by_pairs) {
      for (const auto& [end, span] : spans)
        for (const zh_lattice::WordArc& arc : span.arcs.arcs) ending[arc.end].push_back(arc.id);
    }

    found.counters.add(zh_search_walk::settle(walk, graph));
    if (kept == nullptr) next.starts.pop_back();
  }

  if (changed_only) found.changed_from = changed_from;
  std::uint32_t before = 0;
  for (std::size_t s = 0; s < spans_of.size(); ++s) {
    for (auto& [end, span] : spans_of[s]) {
      found.counters.add(span.counters);
      if (span.arcs.count > 0) found.spans.push_back({starts[s], end, span.arcs.count});
      // Numbers within a span become numbers in the whole list.
      if (end >= found.changed_from) {
        for (zh_lattice::WordArc arc : span.arcs.arcs) {
          *arc.number += before;
          found.all.push_back(std::move(arc));
        }
      }
      before += span.arcs.count;
      if (span.arcs.from_start) found.from_start.push_back(span.arcs.from_start);
    }
    if (kept == nullptr) continue;
    // The spans at the end change with it.
    std::erase_if(spans_of[s], [&](const auto& item) { return item.first >= graph.end_node(); });
    next.starts[s].spans = std::move(spans_of[s]);
  }
  if (kept != nullptr) {
    next.graph = graph;
    *kept = std::move(next);
  }
  return found;
}

}  // namespace ime::engine
