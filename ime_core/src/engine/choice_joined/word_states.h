#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_search/arc.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/choice_joined/joined_input.h"
#include "engine/engine/engine.h"

namespace ime::choice_joined {

// A selected word laid on the final graph, and the crossed pairs that placing
// it bound.
struct PlacedWord {
  zh_lattice::WordArc arc;
  Bindings bindings;
};

// Every way a selected word's syllables can be laid on the final graph from
// node `start`, syllable by syllable, each edge spelling its syllable and its
// piece standing for the source piece the word was typed with (the last
// syllable may also be completed from the unfinished tail). Ways that end
// alike but for their score keep only the best. `pieces` are the word's
// source pieces, one per syllable of its reading; `offset` is where its
// selection begins in the source text. Fails with a message, "cancelled"
// once the token is set; no way at all is an empty list.
Result<std::vector<PlacedWord>> word_states(const engine::Engine& engine, const pinyin::SylDag& graph,
                                            const proof_search::Arc& word,
                                            const std::vector<choice_receipt::OwnedInputPiece>& pieces,
                                            std::uint64_t offset, std::size_t selection, std::uint16_t start,
                                            const Bindings& bindings, const JoinedInput& input,
                                            const ImeQueryToken* token);

}  // namespace ime::choice_joined
