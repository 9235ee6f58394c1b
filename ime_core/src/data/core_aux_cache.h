#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "data/aux_cache/aux_file.h"
#include "data/aux_cache/aux_map.h"
#include "data/aux_cache/records.h"

namespace ime::core_aux {

// The core cache ("<lang>_core.aux"): the main derived indexes, the stem
// bigram table and the suffix tables in an SVCX file, version 2, 40
// sections.
inline constexpr std::uint32_t kMagic = aux_cache::magic_of("SVCX");
inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::size_t kSectionCount = 40;

// First section of each stored index.
enum Section : std::size_t {
  kPrefixIdx = 0,      // FlatStrIdMap: keys, pairs, word ids
  kFvsTexts = 3,       // FvsView: texts, then (text start, word id) pairs
  kFvsIdx = 5,         // FlatStrIdMap of word ids
  kPhraseHeadIdx = 8,  // FlatStrIdMap of phrase ids
  kPhraseIdx = 11,     // FlatStrIdMap of phrase ids
  kBigramSums = 14,    // U64View, one per bigram context
  kTrigramSums = 15,   // U64View, one per trigram context
  kPredictFb = 16,     // PairView of (word id, unigram value)
  kMvfSuffixIds = 17,  // U32View of word ids
  kStemBigram = 18,    // FlatStrPairsMap: keys, pairs, value texts, triple16s
  kAbbrevMap = 22,     // FlatAbbrev: keys, pairs, triples, value texts
  kSuffixTexts = 26,   // suffix texts and stem conditions
  kSuffixEntries = 27,  // Triple16 per suffix, most frequent first: text, count
  kSuffixDetails = 28,  // Triple per suffix: stem condition, harmony byte
  kSuffixByText = 29,   // U32View: the suffixes in the byte order of their texts
  kSuffixCompletions = 30,  // U32View: the suffixes completion offers
  kSuffixChains = 31,   // FlatStrIdMap: a suffix -> the suffixes that may follow it
  kSuffixSources = 34,  // U64View: each suffix text table's size plus one, 0 when none was read
  kFoldedPrefixes = 35,  // prefixes in lower case, (key start, first id) per key, word ids
  kFoldedCapitalStarts = 38,  // U32View: per key, its first id of the capitalised prefix
  kFoldedTopUnigram = 39,     // U64View: the lexicon's highest unigram count
};

// What the core cache stores; views of the caller's arrays, read only during
// `save`. The abbreviation value texts are already pooled.
struct CoreAuxContent {
  aux_cache::KeyedU32Group prefix_idx;
  std::string_view fvs_texts;
  std::span<const aux_cache::Pair> fvs_pairs;
  aux_cache::KeyedU32Group fvs_idx;
  aux_cache::KeyedU32Group phrase_head_idx;
  aux_cache::KeyedU32Group phrase_idx;
  std::span<const std::uint64_t> bigram_sums;
  std::span<const std::uint64_t> trigram_sums;
  std::span<const aux_cache::Pair> predict_fb;
  std::span<const std::uint32_t> mvf_suffix_ids;
  std::string_view stem_keys;
  std::span<const aux_cache::Pair> stem_pairs;
  std::string_view stem_texts;
  std::span<const aux_cache::Triple16> stem_values;
  std::string_view abbrev_keys;
  std::span<const aux_cache::Pair> abbrev_pairs;
  std::span<const aux_cache::Triple> abbrev_values;
  std::string_view abbrev_texts;
  std::string_view suffix_texts;
  std::span<const aux_cache::Triple16> suffix_entries;
  std::span<const aux_cache::Triple> suffix_details;
  std::span<const std::uint32_t> suffix_by_text;
  std::span<const std::uint32_t> suffix_completions;
  aux_cache::KeyedU32Group suffix_chains;
  std::span<const std::uint64_t> suffix_sources;
  aux_cache::KeyedU32Group folded_prefixes;
  std::span<const std::uint32_t> folded_capital_starts;
  std::span<const std::uint64_t> folded_top_unigram;
};

// Writes the cache; failures are swallowed like every cache write. True
// when the file was written.
bool save(const std::filesystem::path& path, std::uint64_t fingerprint, const CoreAuxContent& content);

// The cache at `path` when it matches the fingerprint and fits a lexicon of
// these counts: every record lies inside its section, ids are below their
// bound, keys are in byte order and every key and value text lies on
// character boundaries; the suffix records lie inside their texts, name
// suffixes that exist and are listed in text order; each folded prefix's
// capitalised list lies within its ids. (Those word ids are checked where
// they are read.)
aux_cache::OpenedMap open(const std::filesystem::path& path, std::uint64_t fingerprint,
                          std::uint32_t word_count, std::uint32_t phrase_count, std::uint64_t bigram_contexts,
                          std::uint64_t trigram_contexts);

// Keys in section s, pairs in s + 1, u32 values in s + 2: pairs ordered and
// inside their sections, every value below `bound`.
bool check_triplet(const aux_cache::AuxMap& map, std::size_t s, std::uint32_t bound);

}  // namespace ime::core_aux
