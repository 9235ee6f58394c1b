#pragma once

#include <compare>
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

// The order in which search arcs become graph arcs: span, word, reading,
// score (IEEE total order, then its bits), class, marker bits, clean,
// secondary, syllable ends. Arcs equal in all of these differ at most in
// their input pieces and form one group.
std::strong_ordering canonical_word_cmp(const zh_lattice::WordArc& a, const zh_lattice::WordArc& b);

// The canonical arcs of a query and, per arc, the input pieces of its group
// (the smallest piece list among the members), so that equal inputs give
// identical graphs. Raw offsets of an arc are those of its nodes in the
// first `key_length` bytes of `keys`, past any apostrophes that follow; -1
// at a pending node. Fails with "cancelled" or on a non-finite score.
struct CanonicalArcs {
  std::vector<zh_realtime::WordArc> arcs;
  std::vector<zh_lattice::SharedPieces> pieces;
};
Result<CanonicalArcs> canonical_arcs(const engine::Engine& engine, std::span<const zh_lattice::WordArc> arcs,
                                     const pinyin::SylDag& graph, std::string_view keys,
                                     std::size_t key_length, const ImeQueryToken* token);

}  // namespace ime::realtime_product
