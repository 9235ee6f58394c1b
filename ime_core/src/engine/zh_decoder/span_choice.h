#pragma once

// What one span of the lattice makes of the words its paths offer: the
// members a decoder may enter (the best of each lane by ranking, the words a
// word pair may lift after a word ending where the span starts, or every one
// where the page needs them all), each with its mark below the span's cut;
// the size of the span's complete canonical list; and, for a span from the
// first key, all of its words as the first words. Only the words those need
// are folded: the complete list is counted by word id, not ranked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_lattice/span_table.h"
#include "engine/engine/engine.h"
#include "engine/zh_decoder/span_members.h"
#include "engine/zh_query/lifted_words.h"
#include "engine/zh_query/span_words.h"

namespace ime::zh_decoder {

using engine::zh_span_words::SpanOffers;

// A member a decoder may enter, ranked 13th or lower in its table when
// `secondary`.
struct Chosen {
  Member member;
  bool secondary = false;
};

// The first twelve members of each table by rank: the members above the
// span's cut.
struct SpanCut {
  std::array<std::vector<std::uint64_t>, 2> above;  // identities, ascending

  bool holds(const Member& member) const;
};

struct SpanChoice {
  std::vector<Chosen> chosen;
  SpanCut cut;
  std::shared_ptr<const engine::ZhFirstWords> from_start;  // a span from node 0 only
  std::uint32_t count = 0;                                 // the span's complete canonical list
  std::size_t lifted = 0;                                  // members chosen for a word pair alone
};

// What a span's words become: with `every_word` every member is chosen;
// `lifted`, when given, names the words beyond the best of their lane that
// a decoder may enter after a word ending at the span's start.
Result<SpanChoice, QueryCancelled> choose_span_words(const engine::Engine& engine, zh_lattice::Span span,
                                                     const SpanOffers& offers, bool every_word,
                                                     engine::zh_lifted_words::LiftedWords* lifted,
                                                     const ImeQueryToken* token);

// The span's complete canonical list is its members that the cut keeps,
// ordered by word, then as the word search orders arcs. These are the word
// ids of that list, one per member, ascending.
std::vector<std::uint32_t> listed_words(const engine::Engine& engine, const SpanOffers& offers, const SpanCut& cut);
// How many members of the span's complete list hold the word of `arc`, one
// of the span's arcs, and come before it.
std::uint32_t same_word_before(const engine::Engine& engine, const SpanOffers& offers, const SpanCut& cut,
                               const zh_lattice::WordArc& arc);

// The word search's arc of a member: its winning offer's path over the span.
zh_lattice::WordArc member_arc(const engine::Engine& engine, zh_lattice::Span span, const SpanOffers& offers,
                               const Member& member, bool secondary);

}  // namespace ime::zh_decoder
