#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/format/lexicon.h"
#include "engine/engine/flat_abbrev.h"
#include "engine/engine/flat_str_id_map.h"
#include "engine/engine/folded_prefix_index.h"
#include "engine/engine/fvs_view.h"
#include "engine/engine/record_view.h"

namespace ime::engine {

// (gender byte, coda byte) -> (suffix text, relative frequency), most
// frequent first.
using SuffixFallback = std::unordered_map<std::uint16_t, std::vector<std::pair<std::string, double>>>;
inline std::uint16_t suffix_fallback_key(char gender, char coda) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(gender) << 8 | static_cast<std::uint8_t>(coda));
}

// The derived indexes of a lexicon, all built together.
struct MainIndexes {
  // Builds every index: five of them on scoped workers, joined in start
  // order, the phrase and abbreviation indexes on the calling thread; with
  // fewer than kWorkers workers every builder runs on the calling thread. The
  // result never depends on the count.
  static constexpr std::size_t kWorkers = 5;
  static MainIndexes build(const format::Lexicon& lexicon, std::string_view word_separator,
                           std::size_t workers);

  FlatStrIdMap prefix_idx;
  U64View bigram_sums;
  U64View trigram_sums;
  PairView predict_fb;
  U32View mvf_suffix_ids;
  SuffixFallback suffix_fallback;
  FvsView fvs_pairs;
  FlatStrIdMap fvs_idx;
  FlatStrIdMap phrase_head_idx;
  FlatStrIdMap phrase_idx;
  FlatAbbrev abbrev_map;
  // Made after the others, by the engine (`build_folded_prefix_index`).
  FoldedPrefixIndex folded_prefixes;
};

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
