#pragma once

#include <cstddef>

#include "chinese/pinyin/syl_dag.h"

namespace ime::pinyin {

// The same edge: its fields and its input piece.
bool same_edge(const SylDag& a, const SylEdge& x, const SylDag& b, const SylEdge& y);

// Two graphs alike in everything a reader sees.
bool same_graph(const SylDag& a, const SylDag& b);

// How far two graphs agree: the last node n such that both number the
// nodes up to n alike (the same virtual nodes), hold the same clean keys,
// explicit letters, raw offsets and apostrophes before it, and the same
// edges ending at each node up to it. A walk over the nodes before n, and
// every step into a node up to n, is then the same over both.
std::size_t agreeing_nodes(const SylDag& a, const SylDag& b);

}  // namespace ime::pinyin
