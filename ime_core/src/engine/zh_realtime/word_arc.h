#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "certified/proof_search/arc.h"
#include "chinese/zh_lattice/word_arc.h"

namespace ime::zh_realtime {

// Marker bits of an arc, a path or an explanation.
inline constexpr std::uint8_t kSwappedFlag = 0x1;
inline constexpr std::uint8_t kCrossLeftFlag = 0x2;
inline constexpr std::uint8_t kInexactFlag = 0x4;
inline constexpr std::uint8_t kCorrectedFlag = 0x8;

// One word over a span of syllable positions of the realtime word graph.
struct WordArc {
  // Borrowed from the engine's lexicon or user word list, which outlive the
  // query.
  std::string_view text;
  zh_lattice::SharedCode reading;
  std::size_t ordinal = 0;  // index in the graph's arc list
  // The position in the query's complete canonical list, which a frozen arc
  // carries as its ordinal: the graph may hold only the arcs a decoder can
  // enter, in the same order.
  std::size_t number = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  double bonus = 0;  // the arc's own log score; finite
  zh_lattice::SyllableBounds syllable_ends{};
  std::uint32_t word = 0;       // top bit: a user word
  std::int32_t raw_start = -1;  // byte offsets in the raw keys; -1 at a pending node
  std::int32_t raw_end = -1;
  bool exact = false;   // matched with no penalty at all
  bool narrow = false;  // kept below its span's cut
  bool lexical = false;
  bool unedited = false;  // neither swapped nor corrected
  bool start_pending = false;
  bool end_pending = false;
  std::uint8_t mode = 0;   // bit 0 abbreviated, bit 1 ambiguous or completed
  std::uint8_t flags = 0;  // marker bits

  // The arc with copies of everything it borrows, as choice tracing keeps it.
  proof_search::Arc freeze() const;
  // The order of arcs by what they mean, the ordinal aside, so that two
  // queries' arcs can be matched; raw offsets compare unsigned (-1 last).
  static std::strong_ordering semantic_cmp(const WordArc& a, const WordArc& b);
};

// The realtime arc of a word search's arc whose word reads `text`, at
// `ordinal` in its graph and numbered `number` in its query's complete
// list; `raw_start` and `raw_end` are its nodes' raw offsets, -1 at a
// pending node.
WordArc realtime_arc(const zh_lattice::WordArc& arc, std::string_view text, std::size_t ordinal, std::size_t number,
                     std::int32_t raw_start, std::int32_t raw_end);

}  // namespace ime::zh_realtime
