#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/engine/engine.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::realtime_product {

// The canonical arcs of a query (`zh_lattice::canonical_cmp`) and, per arc,
// the input pieces of its group (the smallest piece list among the members
// equal in that order), so that equal inputs give identical graphs. An arc
// keeps the number the search counted for it, else its position. Raw offsets of an arc are those of its nodes in the
// first `key_length` bytes of `keys`, past any apostrophes that follow; -1
// at a pending node. Fails with "cancelled" or on a non-finite score.
struct CanonicalArcs {
  std::vector<zh_realtime::WordArc> arcs;
  std::vector<zh_lattice::SharedPieces> pieces;
};
// The canonical arc of one search arc, at `ordinal` in its list and
// numbered `number`; `raw_start` and `raw_end` are its nodes' raw offsets,
// -1 at a pending node.
zh_realtime::WordArc canonical_arc(const engine::Engine& engine, const zh_lattice::WordArc& arc,
                                   std::size_t ordinal, std::size_t number, std::int32_t raw_start,
                                   std::int32_t raw_end);

Result<CanonicalArcs> canonical_arcs(const engine::Engine& engine, std::span<const zh_lattice::WordArc> arcs,
                                     const pinyin::SylDag& graph, std::string_view keys,
                                     std::size_t key_length, const ImeQueryToken* token);

}  // namespace ime::realtime_product
