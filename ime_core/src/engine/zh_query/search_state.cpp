/*
 * Compares two kept walks value by value, so a walk resumed after a key can be checked against one
 * made afresh over the same graph. The comparison descends from the whole state through its starts
 * to their taken nodes and spans, then to single paths and arcs. Each level passes its own
 * equality function to the shared list and map helpers, and the first difference ends the
 * comparison.
 */
#include "engine/zh_query/search_state.h"

#include <algorithm>
#include <compare>
#include <cstring>

#include "chinese/pinyin/syl_dag_agreement.h"

namespace ime::engine {
namespace {

using zh_search_walk::MadeSpan;
using zh_search_walk::Prefix;
using zh_search_walk::StartWalk;
using zh_search_walk::TakenStates;

// Stricter than ==: 0.0 and -0.0 differ, while a NaN equals another with the same bits.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares what the pointers hold, since separate walks allocate their own pieces. A null list
// matches only null, not an empty list.
bool same_pieces(const zh_lattice::SharedPieces& a, const zh_lattice::SharedPieces& b) {
  if (!a || !b) return !a && !b;
  return std::equal(a->begin(), a->end(), b->begin(), b->end(), [](const auto& x, const auto& y) {
    return zh_composition::piece_cmp(x, y) == std::strong_ordering::equal;
  });
}

bool same_prefix(const Prefix& a, const Prefix& b) {
  return a.code == b.code && a.cursor == b.cursor && same_pieces(a.pieces, b.pieces) && a.node == b.node &&
         a.bounds == b.bounds && same_bits(a.score, b.score) && same_bits(a.priority, b.priority) &&
         a.count == b.count && a.range == b.range && a.flags == b.flags && a.match_class == b.match_class;
}

bool same_arc(const zh_lattice::WordArc& a, const zh_lattice::WordArc& b) {
  return zh_lattice::canonical_cmp(a, b) == std::strong_ordering::equal && same_pieces(a.pieces, b.pieces) &&
         a.number == b.number;
}

template <typename T, typename Same>
bool same_list(const std::vector<T>& a, const std::vector<T>& b, Same same) {
  // With both ends given, std::equal also rejects lists of different lengths; order counts too.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

bool same_counters(const ZhSearchCounters& a, const ZhSearchCounters& b) {
  return a.states == b.states && a.most_states == b.most_states && a.cap_binds == b.cap_binds &&
         a.id_cap_binds == b.id_cap_binds && a.below_cut == b.below_cut && a.cut_dropped == b.cut_dropped;
}

bool same_taken(const TakenStates& a, const TakenStates& b) {
  // The count outlives the states: a node that took 300 and dropped them differs from one still
  // holding its 300.
  return a.node == b.node && a.count == b.count && a.capped == b.capped && same_list(a.states, b.states, same_prefix);
}

bool same_span(const MadeSpan& a, const MadeSpan& b) {
  return a.arcs.count == b.arcs.count && same_counters(a.counters, b.counters) &&
         same_list(a.arcs.arcs, b.arcs.arcs, same_arc) && same_list(a.arcs.from_start, b.arcs.from_start, same_arc);
}

template <typename K, typename V, typename Same>
bool same_map(const std::map<K, V>& a, const std::map<K, V>& b, Same same) {
  // Maps iterate in key order, so equal maps line up pair by pair.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](const auto& x, const auto& y) { return x.first == y.first && same(x.second, y.second); });
}

bool same_start(const StartWalk& a, const StartWalk& b) {
  return a.start == b.start && same_list(a.taken, b.taken, same_taken) && same_map(a.spans, b.spans, same_span);
}

}  // namespace

bool ZhSearchState::same_walk(const ZhSearchState& other) const {
  // Past this check both graphs exist or neither does, which the dereference of the other graph
  // below relies on.
  if (graph.has_value() != other.graph.has_value()) return false;
  if (graph && !pinyin::same_graph(*graph, *other.graph)) return false;
  return layout == other.layout && demand.every_word == other.demand.every_word &&
         demand.focus == other.demand.focus && demand.context == other.demand.context &&
         same_list(starts, other.starts, same_start);
}

}  // namespace ime::engine
