/*
 * Orders arcs by comparing one group of fields after another, the first difference deciding.
 */
#include "chinese/zh_lattice/word_arc.h"

#include <bit>
#include <tuple>

#include "base/total_order.h"

namespace ime::zh_lattice {
namespace {

// Packs the flags so that one comparison orders them, `corrected` weighing most: swapped with
// inexact gives 5 and sorts before corrected alone, 8.
std::uint8_t flag_bits(const PathFlags& flags) {
  return static_cast<std::uint8_t>((flags.swapped ? 1 : 0) | (flags.cross_left ? 2 : 0) |
                                   (flags.inexact ? 4 : 0) | (flags.corrected ? 8 : 0));
}

}  // namespace

std::strong_ordering canonical_cmp(const WordArc& a, const WordArc& b) {
  if (const auto order = std::tie(a.start, a.end, a.id) <=> std::tie(b.start, b.end, b.id); order != 0)
    return order;
  // Both arcs must hold a code, as the pointers are followed without a check.
  if (const auto order = a.code->compare(*b.code) <=> 0; order != 0) return order;
  if (const auto order = total_order(a.score, b.score); order != 0) return order;
  if (const auto order = std::bit_cast<std::uint64_t>(a.score) <=> std::bit_cast<std::uint64_t>(b.score);
      order != 0)
    return order;
  if (const auto order = a.match_class <=> b.match_class; order != 0) return order;
  if (const auto order = flag_bits(a.flags) <=> flag_bits(b.flags); order != 0) return order;
  if (const auto order = std::tie(a.clean, a.secondary) <=> std::tie(b.clean, b.secondary); order != 0)
    return order;
  // Compares all eight slots, so those past the last syllable must be filled alike for arcs to be
  // equal.
  return a.bounds <=> b.bounds;
}

}  // namespace ime::zh_lattice
