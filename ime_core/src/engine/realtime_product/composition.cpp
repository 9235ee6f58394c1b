/*
 * Spells the typed keys by the words of the selection's first anchor, whose key pieces
 * input_witness supplies, and has from_trace compose them.
 */
#include <vector>

#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {

Result<zh_composition::ZhComposition> Decoder::composition(std::string_view keys, std::size_t key_length,
                                                           const ProductSelection& selection,
                                                           const ImeQueryToken* token) const {
  std::vector<zh_composition::InputPiece> pieces;
  if (!selection.anchors.empty()) {
    IME_TRY_ASSIGN(witness, input_witness(selection.anchors.front(), token));
    // The pieces of all words are joined in path order, because from_trace takes one flat list.
    for (const zh_lattice::SharedPieces& word : witness)
      pieces.insert(pieces.end(), word->begin(), word->end());
  }
  return zh_composition::ZhComposition::from_trace(keys.substr(0, key_length), pieces, token);
}

}  // namespace ime::realtime_product
