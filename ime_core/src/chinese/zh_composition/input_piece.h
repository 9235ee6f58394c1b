#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ime::zh_composition {

// Span kinds of a composition; the syllable graph makes the first four.
inline constexpr std::uint32_t kSpanSyllable = 0;
inline constexpr std::uint32_t kSpanOpen = 1;
inline constexpr std::uint32_t kSpanAbbreviated = 2;
inline constexpr std::uint32_t kSpanCorrected = 3;
inline constexpr std::uint32_t kSpanRaw = 4;
inline constexpr std::uint32_t kSpanSeparator = 5;

// Sides of a swap across a syllable boundary.
inline constexpr std::uint8_t kCrossLeft = 0;
inline constexpr std::uint8_t kCrossRight = 1;
inline constexpr std::uint8_t kNoCross = 2;

// What one syllable-graph edge makes of the raw keys: the spelling shown for
// it and the raw bytes it covers. Edges and compositions share pieces by index.
struct InputPiece {
  std::uint64_t cross = 0;  // clean key position of the swap when `role` is not kNoCross
  std::uint8_t role = kNoCross;
  std::shared_ptr<const std::string> text;
  std::size_t raw_start = 0;  // byte range in the raw keys, end exclusive
  std::size_t raw_end = 0;
  std::uint32_t layout = 0;  // the layout that admitted the span
  std::uint32_t kind = kSpanSyllable;
};

}  // namespace ime::zh_composition
