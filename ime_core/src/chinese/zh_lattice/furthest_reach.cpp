/*
 * Marks the nodes reachable from node 0 in a single pass over the arcs and returns the highest one
 * that is not pending.
 */
#include "chinese/zh_lattice/furthest_reach.h"

#include <vector>

#include "base/fatal.h"

namespace ime::zh_lattice {

Result<std::uint16_t, QueryCancelled> furthest_reach_controlled(std::span<const WordArc> arcs,
                                                                const pinyin::SylDag& graph,
                                                                const ImeQueryToken* token) {
  if (cancelled(token)) return QueryCancelled{};
  const std::size_t end_node = graph.end_node();
  std::vector<bool> reached(end_node + 1, false);
  reached[0] = true;
  std::uint16_t furthest = 0;
  for (const WordArc& arc : arcs) {
    if (cancelled(token)) return QueryCancelled{};
    if (arc.start > end_node || arc.end > end_node) fatal("word arc beyond the syllable graph's end node");
    // One pass is enough only with arcs sorted by start: an arc seen before its start is reached
    // is dropped for good.
    if (!reached[arc.start]) continue;
    // Pending nodes are marked too, so a chain can continue through them.
    reached[arc.end] = true;
    // A virtual node of a swap is no place the input can be cut.
    if (!graph.is_pending(arc.end) && arc.end > furthest) furthest = arc.end;
  }
  return furthest;
}

}  // namespace ime::zh_lattice
