#pragma once

#include <cstdint>
#include <string_view>

#include "chinese/zh_lattice/rank_order.h"
#include "chinese/zh_lattice/zh_readings.h"
#include "data/format/lexicon.h"
#include "data/lexical_prefix_index.h"
#include "data/translit/translit_index.h"

namespace ime::translit {

// The rank value of a word read as `code`: ln(max(share, 1e-12)) +
// ln P(code | word), added in that order, where the share is the word's
// unigram value over the lexicon's total (0 for a user word). The rank
// order holds it for every entry, and the word search adds its path score to
// it, so its rank key is the value plus the path score to the bit.
double rank_value(const format::Lexicon& lexicon, const zh_lattice::ZhReadings& readings, std::uint32_t word,
                  std::string_view code);
// The value of entry `position`: its word read as its code.
double rank_value(const TranslitIndex& entries, const format::Lexicon& lexicon,
                  const zh_lattice::ZhReadings& readings, std::uint32_t position);

// The rank order of the entries under `index`, their lexical prefix index
// (each node's exact range sorted by value descending, then word id, then
// position).
zh_lattice::RankOrder compute_rank_order(const lexical_prefix_index::Index& index, const TranslitIndex& entries,
                                         const format::Lexicon& lexicon, const zh_lattice::ZhReadings& readings);

// Whether `table` orders the entries of `index`: one row per entry, each
// exact range's positions a permutation of that range, every other position
// itself. One pass and no sort, so an open can afford it; the values are not
// compared with the lexicon's.
bool rank_order_fits(const zh_lattice::RankOrder& table, const lexical_prefix_index::Index& index);

}  // namespace ime::translit
