#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "chinese/zh_composition/span_kind.h"

namespace ime::zh_composition {

// The side of a piece in a swap across a syllable boundary.
enum class CrossRole : std::uint8_t { kLeft = 0, kRight = 1, kNone = 2 };

// What one syllable-graph edge makes of the raw keys: the spelling shown for
// it and the raw bytes it covers. Edges and compositions share pieces by index.
struct InputPiece {
  std::uint64_t cross = 0;  // clean key position of the swap when `role` is not kNone
  CrossRole role = CrossRole::kNone;
  std::shared_ptr<const std::string> text;
  std::size_t raw_start = 0;  // byte range in the raw keys, end exclusive
  std::size_t raw_end = 0;
  std::uint32_t layout = 0;  // the layout that admitted the span
  SpanKind kind = SpanKind::kSyllable;
};

// The order of pieces by what they hold, field by field, texts by their
// bytes; pieces whose text is shared compare like copies.
inline std::strong_ordering piece_cmp(const InputPiece& a, const InputPiece& b) {
  const auto fields = [](const InputPiece& p) {
    return std::tuple(p.cross, p.role, std::string_view(*p.text), p.raw_start, p.raw_end, p.layout, p.kind);
  };
  return fields(a) <=> fields(b);
}

}  // namespace ime::zh_composition
