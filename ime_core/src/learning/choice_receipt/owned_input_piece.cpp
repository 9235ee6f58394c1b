/*
 * Copies a decoded key piece into a form that owns its text, and back again.
 */
#include "learning/choice_receipt/owned_input_piece.h"

namespace ime::choice_receipt {

OwnedInputPiece OwnedInputPiece::from(const zh_composition::InputPiece& piece) {
  // A null text and an empty one both become an empty string, so query_piece() gives back a
  // non-null text either way.
  return {piece.text ? *piece.text : std::string(),
          piece.cross,
          piece.role,
          piece.raw_start,
          piece.raw_end,
          piece.layout,
          piece.kind};
}

zh_composition::InputPiece OwnedInputPiece::query_piece() const {
  zh_composition::InputPiece piece;
  piece.cross = cross;
  piece.role = role;
  piece.text = std::make_shared<const std::string>(text);
  piece.raw_start = start;
  piece.raw_end = end;
  piece.layout = layout;
  piece.kind = kind;
  return piece;
}

}  // namespace ime::choice_receipt
