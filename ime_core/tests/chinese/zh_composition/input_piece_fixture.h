#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chinese/zh_composition/input_piece.h"

namespace ime::testing {

// An ordinary decoded piece over keys [start, end).
inline zh_composition::InputPiece piece(std::string text, std::size_t start, std::size_t end,
                                        zh_composition::SpanKind kind = zh_composition::SpanKind::kSyllable,
                                        std::uint32_t layout = 0) {
  zh_composition::InputPiece p;
  p.text = std::make_shared<const std::string>(std::move(text));
  p.raw_start = start;
  p.raw_end = end;
  p.layout = layout;
  p.kind = kind;
  return p;
}

// The piece as one side of the crossed pair `pair`.
inline zh_composition::InputPiece crossed(zh_composition::InputPiece p, zh_composition::CrossRole role,
                                          std::uint64_t pair) {
  p.role = role;
  p.cross = pair;
  return p;
}

}  // namespace ime::testing
