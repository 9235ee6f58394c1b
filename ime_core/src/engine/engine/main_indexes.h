#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/format/lexicon.h"
#include "engine/engine/engine_assets.h"

namespace ime::engine {

// The derived indexes of a lexicon. Each builder is a pure function of the
// lexicon (and the word separator): the hash maps used while building never
// decide an order.

// Keys are the first 1 to 4 characters of words; at most 40 ids per key,
// highest unigram value first, then lower id.
FlatStrIdMap build_prefix_idx(const format::Lexicon& lexicon);

struct NgramSums {
  std::vector<std::uint64_t> bigram;
  std::vector<std::uint64_t> trigram;
};
// Row value sums per bigram and trigram context, in context order.
NgramSums build_ngram_sums(const format::Lexicon& lexicon);

// At most 16 (word id, unigram value) of words that are no suffix, by value
// descending, then text.
std::vector<aux_cache::Pair> build_predict_fb(const format::Lexicon& lexicon);

struct MvfSuffixAssets {
  std::vector<std::uint32_t> suffix_ids;
  SuffixFallback fallback;
};
// Suffix words (beginning with U+202F) of a "mvf" lexicon and their fallback table.
MvfSuffixAssets build_mvf_suffix_assets(const format::Lexicon& lexicon);
SuffixFallback build_suffix_fallback(const format::Lexicon& lexicon,
                                     std::span<const std::uint32_t> suffix_ids);

struct FvsIndexes {
  std::vector<std::pair<std::string, std::uint32_t>> pairs;  // (FVS-free text, word id), sorted
  FlatStrIdMap idx;
};
FvsIndexes build_fvs_idx(const format::Lexicon& lexicon);

struct PhraseIndexes {
  FlatStrIdMap head_idx;
  FlatStrIdMap idx;
};
PhraseIndexes build_phrase_idx(const format::Lexicon& lexicon, std::string_view word_separator);

// The Tibetan abbreviation index; empty for every other language.
FlatAbbrev build_bo_abbrev(const format::Lexicon& lexicon, std::string_view word_separator);

// Words and phrases read by the builders: at most this many phrases count.
inline constexpr std::uint32_t kMaxIndexedPhrases = 400000;

}  // namespace ime::engine
