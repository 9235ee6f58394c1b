#pragma once

#include <cstdint>

#include "chinese/zh_composition/input_piece.h"
#include "engine/choice_joined/edited_input.h"
#include "learning/choice_receipt/owned_input_piece.h"

namespace ime::choice_joined {

// Whether the final graph's piece can stand for a selection's source piece.
// The source piece's keys, at `offset` in the source text, are mapped into
// the final keys through the edits. Inside an edited stretch the final piece
// must lie within the mapped range with only apostrophes around it. An
// unedited piece must cover exactly the mapped keys with the same text,
// layout and kind (a source still open may have become an abbreviation),
// and a crossed pair binds to exactly one final pair: the first binding of
// a source pair is added to `bindings`, a final pair already bound to
// another source pair refuses. Never fails; answers false.
bool bind_source(const zh_composition::InputPiece& final_piece, const choice_receipt::OwnedInputPiece& source,
                 std::uint64_t offset, std::uint64_t selection, CrossBindings& bindings,
                 const EditedInput& input);

}  // namespace ime::choice_joined
