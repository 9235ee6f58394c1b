#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chinese/zh_composition/input_piece.h"
#include "chinese/zh_composition/span_kind.h"

namespace ime::choice_receipt {

// A receipt's own copy of one decoded piece of the keys.
struct OwnedInputPiece {
  std::string text;
  std::uint64_t cross = 0;
  zh_composition::CrossRole role = zh_composition::CrossRole::kNone;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint32_t layout = 0;
  zh_composition::SpanKind kind = zh_composition::SpanKind::kSyllable;

  static OwnedInputPiece from(const zh_composition::InputPiece& piece);
  // The decoder's form again, its text a new shared string.
  zh_composition::InputPiece query_piece() const;

  friend bool operator==(const OwnedInputPiece&, const OwnedInputPiece&) = default;
};

// The pieces one arc consumed; shared by every copy of a receipt.
using OwnedInputTrace = std::shared_ptr<const std::vector<OwnedInputPiece>>;

}  // namespace ime::choice_receipt
