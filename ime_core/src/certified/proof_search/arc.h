#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"

namespace ime::proof_search {

// One word arc of a lattice over the positions of a typed key sequence.
struct Arc {
  std::string text;  // non-empty in a graph
  std::string reading;
  std::vector<std::uint16_t> syllable_ends;
  // The arc's canonical number: its index after canonicalize.
  std::uint64_t ordinal = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // position after the word; start < end
  double bonus = 0;       // added to the score when the arc is taken
  std::uint32_t word = 0;
  std::uint32_t raw_start = 0;
  std::uint32_t raw_end = 0;
  bool exact = false;
  bool narrow = false;
  bool lexical = false;
  bool unedited = false;
  bool start_pending = false;  // starts inside a syllable still being typed
  bool end_pending = false;
  std::uint8_t mode = 0;   // 0 to 3 in a graph, matched against its mode mask
  std::uint8_t flags = 0;  // 0 to 15 in a graph; bit 0 marks a swap arc

  static constexpr std::uint8_t kSwapFlag = 1;
  bool is_swap() const { return (flags & kSwapFlag) != 0; }

  // The order of arcs by content: every field but the ordinal, in a fixed
  // order, texts by their bytes, the bonus by the IEEE total order.
  static std::strong_ordering semantic_cmp(const Arc& a, const Arc& b);
  // Sorts by semantic_cmp and numbers the arcs 0..N-1. A non-finite bonus
  // fails before any ordinal is written; equal arcs keep no particular order.
  static Status canonicalize(std::vector<Arc>& arcs, const ImeQueryToken* token);
  // One JSON object with every field in a fixed order and the bonus as its
  // 16 hexadecimal bit digits.
  std::string payload_json() const;
};

}  // namespace ime::proof_search
