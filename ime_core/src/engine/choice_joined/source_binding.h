#pragma once

#include <cstddef>
#include <cstdint>

#include "chinese/zh_composition/input_piece.h"
#include "engine/choice_joined/joined_input.h"
#include "learning/choice_receipt/owned_input_piece.h"

namespace ime::choice_joined {

// Whether the final graph's piece may stand for a selection's source piece.
// The source piece's range, taken from the selection's offset in the source
// text, is mapped to the final keys through the edits. In an edited stretch
// the final piece must lie inside the mapped range with only apostrophes
// around it; elsewhere it must cover exactly the mapped range with the same
// text, layout, kind (an open source piece also takes an abbreviated final
// one) and cross side, and a crossed pair must always be laid on the same
// final pair, which no other source pair may take. A new pairing is added to
// `bindings`; a refused binding may leave it extended, so callers pass a
// copy.
bool bind_source(const zh_composition::InputPiece& final_piece, const choice_receipt::OwnedInputPiece& source,
                 std::uint64_t offset, std::size_t selection, Bindings& bindings, const JoinedInput& input);

}  // namespace ime::choice_joined
