#pragma once

// The words of one span of a Chinese word search: what the walk's paths
// offered over the span, folded into one entry per word and class, ranked,
// cut, numbered in the complete canonical list and made into arcs.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_lattice/span_table.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/engine/engine.h"
#include "engine/zh_query/lifted_words.h"

namespace ime::engine::zh_span_words {

// What one path offers over a span, with the path's fields: the index
// entries of its code (of the node's exact entries those before
// `offered_end`) and the user words of that code, or (a completion) the one
// word in `words` that completes the open tail.
struct Offer {
  zh_lattice::SpanEntry entry;
  lexical_prefix_index::EntryRange exact;
  std::uint64_t offered_end = 0;
  std::vector<std::uint32_t> words;
  bool completion = false;
};

// The offers of one span in the order the walk made them, from paths
// without and with a swap edge.
struct SpanOffers {
  std::vector<Offer> plain;
  std::vector<Offer> swapped;
};

struct SpanArcs {
  // The arcs made, by word, table and class, each numbered within the
  // span's complete list.
  std::vector<zh_lattice::WordArc> arcs;
  // When the span starts at node 0: every word before the cut.
  std::shared_ptr<const ZhFirstWords> from_start;
  // The arcs of the span's complete list.
  std::uint32_t count = 0;
};

// Whether a later offer of a word takes the word from the one kept: the
// likelier reading wins, and on a tie a path through the left half of a
// swap across a syllable boundary; a completion wins only when likelier.
bool offer_replaces(const Engine& engine, std::uint32_t id, const zh_lattice::SpanEntry& kept, const Offer& next);

// Whether a word ranked below the cut of its span stays, as a secondary arc
// (unless the choice model registered it, which keeps it as a primary one):
// a word of several characters, or a lexicon character that is not rare.
bool stays_below_cut(const Engine& engine, std::uint32_t id);

// Fills in what the page and the lookups by word need of a span's first
// words from their arcs and keys.
void describe_first_words(const Engine& engine, ZhFirstWords& firsts);

// The span's arcs. Where `demand` asks only for the arcs a decoder can
// enter, the others still count for the numbers but are not made; `lifted`,
// when given, names the words beyond the best of their lane that a decoder
// may still enter after a word ending at the span's start.
Result<SpanArcs, QueryCancelled> span_arcs(const Engine& engine, zh_lattice::Span span,
                                           const SpanOffers& offers, const ZhArcDemand& demand,
                                           zh_lifted_words::LiftedWords* lifted, ZhSearchCounters& counters,
                                           const ImeQueryToken* token);

}  // namespace ime::engine::zh_span_words
