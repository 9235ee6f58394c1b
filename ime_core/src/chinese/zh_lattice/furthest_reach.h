#pragma once

#include <cstdint>
#include <span>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_lattice/word_arc.h"

namespace ime::zh_lattice {

// The furthest real node that a chain of arcs reaches from node 0, or 0 when
// none does; `arcs` sorted by start. An arc beyond the graph's end node is a
// caller error and stops the process.
Result<std::uint16_t, QueryCancelled> furthest_reach_controlled(std::span<const WordArc> arcs,
                                                                const pinyin::SylDag& graph,
                                                                const ImeQueryToken* token);

}  // namespace ime::zh_lattice
