#pragma once

// The walk of a Chinese word search, kept between the keys of one
// composition: a key changes only the end of the syllable graph, so the
// next search keeps what the walk took before the first node the new graph
// changed and walks on from there.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_lattice/word_arc.h"
#include "data/lexical_prefix_index.h"
#include "engine/engine/engine.h"
#include "engine/zh_query/span_words.h"

namespace ime::engine {

namespace zh_search_walk {

// One state of the walk: a path of syllables from the start node.
struct Prefix {
  std::string code;  // spellings joined by apostrophes
  lexical_prefix_index::Cursor cursor;
  zh_lattice::SharedPieces pieces;
  std::uint16_t node = 0;
  zh_lattice::SyllableBounds bounds{};
  double score = 0;  // the edge penalties so far
  double priority = 0;
  std::size_t count = 0;                // syllables taken
  lexical_prefix_index::EntryRange range;  // codes that continue the code past an apostrophe
  zh_lattice::PathFlags flags;
  std::uint8_t match_class = 0;
};

// The states one start took at one node, best first; only those near the
// end are kept, as a later key steps on only from there.
struct TakenStates {
  std::uint16_t node = 0;
  std::size_t count = 0;  // taken
  std::vector<Prefix> states;  // all of them, or none once the node is far from the end
  bool capped = false;         // more distinct states arrived than the cap takes
};

// The arcs made over one span, with the counters of making them.
struct MadeSpan {
  zh_span_words::SpanArcs arcs;
  ZhSearchCounters counters;
};

// The walk of one start node.
struct StartWalk {
  std::uint16_t start = 0;
  std::vector<TakenStates> taken;           // by node, ascending; only nodes before the end
  std::map<std::uint16_t, MadeSpan> spans;  // by end node, before the end
};

}  // namespace zh_search_walk

// The walk a word search made over its graph. An empty state has none.
struct ZhSearchState {
  std::optional<pinyin::SylDag> graph;
  std::uint32_t layout = 0;
  ZhArcDemand demand;
  std::vector<zh_search_walk::StartWalk> starts;  // ascending
  std::uint16_t kept_nodes = 0;  // graph nodes whose walk the search kept from the one before

  // The same walk over the same graph; what was kept does not count.
  bool same_walk(const ZhSearchState& other) const;
};

}  // namespace ime::engine
