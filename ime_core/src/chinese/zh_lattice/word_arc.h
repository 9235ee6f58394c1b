#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chinese/zh_composition/input_piece.h"

namespace ime::zh_lattice {

// The top bit of a word id marks a user word: the low 31 bits index the
// user-word list in effect.
inline constexpr std::uint32_t kUserWordBit = 0x80000000;

// A word matches at most 8 syllables.
inline constexpr std::size_t kMaxSyllables = 8;

// The end node of each syllable of a match, in order; only as many entries
// as the match has pieces mean anything.
using SyllableBounds = std::array<std::uint16_t, kMaxSyllables>;
using SharedPieces = std::shared_ptr<const std::vector<zh_composition::InputPiece>>;
using SharedCode = std::shared_ptr<const std::string>;

// How a path through the syllable graph was matched.
struct PathFlags {
  bool swapped = false;     // some edge swaps two keys
  bool cross_left = false;  // some edge is the left half of a swap across syllables
  bool inexact = false;     // some edge is abbreviated or corrected
  bool corrected = false;   // some edge is corrected
  friend bool operator==(const PathFlags&, const PathFlags&) = default;
};

// Match class bits: some syllable abbreviated; some syllable ambiguous (and
// every completed word).
inline constexpr std::uint8_t kMatchAbbreviated = 0x1;
inline constexpr std::uint8_t kMatchAmbiguous = 0x2;

// One word found over a span of the syllable graph.
struct WordArc {
  std::uint32_t id = 0;
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  // The span's path score plus ln P(code | word).
  double score = 0.0;
  // The syllable spellings matched, joined by apostrophes; for a completed
  // word the stored code that completes the last syllable.
  SharedCode code;
  SharedPieces pieces;
  SyllableBounds bounds{};
  PathFlags flags;
  std::uint8_t match_class = 0;
  bool secondary = false;  // kept although ranked below its span group's cut
  bool clean = false;      // the path score is exactly 0
  // The arc's position in the search's complete canonical list, counted
  // even where the search made only the arcs a decoder can enter; none for
  // lists that are complete themselves.
  std::optional<std::uint32_t> number;
};

// The canonical order of arcs: span, word, reading, score (IEEE total
// order, then its bits), class, marker bits, clean, secondary, syllable
// ends. Arcs equal in all of these differ at most in their input pieces.
std::strong_ordering canonical_cmp(const WordArc& a, const WordArc& b);

}  // namespace ime::zh_lattice
