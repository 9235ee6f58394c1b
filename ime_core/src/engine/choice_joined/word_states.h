#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_search/arc.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/choice_joined/edited_input.h"
#include "engine/engine/engine.h"
#include "learning/choice_receipt/owned_input_piece.h"

namespace ime::choice_joined {

// A selected word laid again over the final graph.
struct PlacedWord {
  zh_lattice::WordArc arc;
  CrossBindings bindings;  // those it started with and those its pieces added
};

// Every way the frozen arc of selection `selection` (its source pieces at
// `offset` in the source text) can be matched, syllable by syllable, from
// node `start` of the final graph: each syllable of its reading over an
// edge of that spelling or, for the last one, the graph's open tail, each
// edge's piece bound to the source piece it was typed as. Each placement is
// a search arc scored as the word search scores one, with the bindings it
// made; an empty list when none fits.
Result<std::vector<PlacedWord>> word_states(const engine::Engine& engine, const pinyin::SylDag& graph,
                                            const proof_search::Arc& arc,
                                            std::span<const choice_receipt::OwnedInputPiece> sources,
                                            std::uint64_t offset, std::uint64_t selection, std::size_t start,
                                            const CrossBindings& bindings, const EditedInput& input,
                                            const ImeQueryToken* token);

}  // namespace ime::choice_joined
