/*
 * Compares two syllable graphs, as wholes or node by node from the start. Both comparisons rest on
 * same_edge, which reads each edge's piece through its own graph. The node walk first regroups the
 * edges by end node, since a graph stores them by start node.
 */
#include "chinese/pinyin/syl_dag_agreement.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <tuple>
#include <vector>

namespace ime::pinyin {
namespace {

// Leaves out `input`: it is an index into one graph's own list, so equal edges of two graphs may
// hold different indexes.
auto edge_fields(const SylEdge& e) {
  return std::tuple(e.from, e.to, e.sid, e.swap, e.fuzzy, e.abbreviated, e.corrected);
}

// The edges by end node, each end's edges in the graph's order.
std::vector<std::vector<const SylEdge*>> edges_by_end(const SylDag& graph) {
  // One slot per node, the end node included. The pointers lead into graph.edges, so the graph
  // must outlive the result unchanged.
  std::vector<std::vector<const SylEdge*>> by_end(graph.end_node() + 1);
  for (const SylEdge& edge : graph.edges) by_end[edge.to].push_back(&edge);
  return by_end;
}

// The first `length` items of two lists, or as many as each holds.
template <typename List>
bool same_prefix(const List& a, const List& b, std::size_t length) {
  // Cutting each list at its own size keeps the iterators in range; std::equal then finds cuts of
  // different lengths unequal.
  const auto a_end = a.begin() + static_cast<std::ptrdiff_t>(std::min(length, a.size()));
  const auto b_end = b.begin() + static_cast<std::ptrdiff_t>(std::min(length, b.size()));
  return std::equal(a.begin(), a_end, b.begin(), b_end);
}

// The values below `bound` of two ascending lists.
template <typename T>
bool same_below(const std::vector<T>& a, const std::vector<T>& b, std::size_t bound) {
  const auto a_end = std::lower_bound(a.begin(), a.end(), bound);
  const auto b_end = std::lower_bound(b.begin(), b.end(), bound);
  return std::equal(a.begin(), a_end, b.begin(), b_end);
}

}  // namespace

bool same_edge(const SylDag& a, const SylEdge& x, const SylDag& b, const SylEdge& y) {
  return edge_fields(x) == edge_fields(y) &&
         zh_composition::piece_cmp(a.input_of(x), b.input_of(y)) == std::strong_ordering::equal;
}

bool same_graph(const SylDag& a, const SylDag& b) {
  if (a.keys != b.keys || a.raw_offsets != b.raw_offsets || a.literal != b.literal || a.pending != b.pending ||
      a.separators != b.separators || a.raw_len != b.raw_len || a.layout != b.layout ||
      a.node_edges != b.node_edges || a.edges.size() != b.edges.size() || a.open.has_value() != b.open.has_value())
    return false;
  if (a.open && (a.open->start != b.open->start || a.open->expansions != b.open->expansions)) return false;
  for (std::size_t i = 0; i < a.edges.size(); ++i)
    if (!same_edge(a, a.edges[i], b, b.edges[i])) return false;
  return true;
}

std::size_t agreeing_nodes(const SylDag& a, const SylDag& b) {
  if (a.layout != b.layout) return 0;
  const std::size_t last = std::min(a.end_node(), b.end_node());
  const auto a_ends = edges_by_end(a);
  const auto b_ends = edges_by_end(b);
  std::size_t agreed = 0;
  for (std::size_t node = 1; node <= last; ++node) {
    // The clean keys before the node, and an apostrophe typed at it.
    const std::size_t clean = a.clean_at(node);
    // The bound node + 1 takes in the node itself, so a node virtual in one graph only ends the
    // walk.
    if (b.clean_at(node) != clean || !same_below(a.pending, b.pending, node + 1) ||
        !same_prefix(a.keys, b.keys, clean) ||
        !same_prefix(a.literal, b.literal, clean) || !same_prefix(a.raw_offsets, b.raw_offsets, clean) ||
        !same_below(a.separators, b.separators, clean + 1))
      break;
    const auto& x = a_ends[node];
    const auto& y = b_ends[node];
    if (x.size() != y.size()) break;
    bool same = true;
    for (std::size_t i = 0; same && i < x.size(); ++i) same = same_edge(a, *x[i], b, *y[i]);
    if (!same) break;
    // Set only after all checks passed, so at a difference the answer is the node before it.
    agreed = node;
  }
  return agreed;
}

}  // namespace ime::pinyin
