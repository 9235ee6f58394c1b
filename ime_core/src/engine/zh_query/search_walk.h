#pragma once

// The walk of a Chinese word search: for every start node, the paths of the
// syllable graph that spell some reading of the lexicon or of the user's
// words, taken node by node in the graph's order, and the offers each path
// makes of the words its spelling reads. A kept walk goes on from the first
// node the new graph changed, so a key costs what it changed.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/query_token.h"
#include "chinese/pinyin/syl_dag.h"
#include "engine/engine/engine.h"
#include "engine/zh_query/search_state.h"
#include "engine/zh_query/span_words.h"

namespace ime::engine::zh_search_walk {

// What the paths of one start offered over a span, in the order the span's
// words are folded, and how many of those steps had their exact words capped.
struct Arrivals {
  zh_span_words::SpanOffers offers;
  std::size_t id_cap_binds = 0;
};
// The offers a walk made, by end node.
using MadeOffers = std::map<std::uint16_t, Arrivals>;

// The start nodes of a graph: node 0 and every node an edge ends at before
// the end, ascending.
std::vector<std::uint16_t> start_nodes(const pinyin::SylDag& graph);
// How far a kept walk serves the new graph: nothing when there is none, or
// it was made for another layout.
std::uint16_t kept_nodes(const ZhSearchState& state, const pinyin::SylDag& graph, std::uint32_t layout);
// The counters of a start's walk; forgets its states far from the end,
// which no later key steps on from.
ZhSearchCounters settle(StartWalk& walk, const pinyin::SylDag& graph);

// The walks over one graph. Its memo tables serve every start; they only
// save work and never change a result.
class Walker {
 public:
  Walker(const Engine& engine, const pinyin::SylDag& graph, std::uint32_t layout, const ImeQueryToken* token);
  ~Walker();
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  // Whether the kept walk of a start still holds the states a walk on from
  // `agreed` steps from (those of every node an edge into the change or a
  // completion of the open tail starts at) and those this graph keeps.
  bool can_resume(const StartWalk& walk, std::uint16_t agreed);
  // Walks the start afresh, or on from `agreed` when `walk` holds its walk
  // over a graph that agrees with this one up to that node; `offers` gets
  // the offers over the spans that end at or after it. False when
  // cancelled.
  bool walk(StartWalk& walk, std::uint16_t agreed, MadeOffers& offers);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ime::engine::zh_search_walk
