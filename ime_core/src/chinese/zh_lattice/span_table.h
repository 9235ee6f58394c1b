#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "chinese/zh_lattice/word_arc.h"

namespace ime::zh_lattice {

// The best match found so far of one word over one span.
struct SpanEntry {
  SyllableBounds bounds{};
  SharedPieces pieces;
  SharedCode code;
  double score = -std::numeric_limits<double>::infinity();
  PathFlags flags;
  std::uint8_t match_class = 0;
  bool clean = false;
};

// Graph nodes (start, end) of a span.
using Span = std::pair<std::uint16_t, std::uint16_t>;
// A word and the class it matched under: one word may hold one entry per class.
using SpanKey = std::pair<std::uint32_t, std::uint8_t>;
using SpanGroup = std::map<SpanKey, SpanEntry>;

// The matches of one start node: span -> word and class -> best entry.
using SpanTable = std::map<Span, SpanGroup>;

}  // namespace ime::zh_lattice
