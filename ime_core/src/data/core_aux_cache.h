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

// The core cache ("<lang>_core.aux"): the main derived indexes and the stem
// bigram table in an SVCX file, version 1, 26 sections.
inline constexpr std::uint32_t kMagic = aux_cache::magic_of("SVCX");
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kSectionCount = 26;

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
};

// Writes the cache; failures are swallowed like every cache write. True
// when the file was written.
bool save(const std::filesystem::path& path, std::uint64_t fingerprint, const CoreAuxContent& content);

// The cache at `path` when it matches the fingerprint and fits a lexicon of
// these counts: every record lies inside its section, ids are below their
// bound, keys are in byte order and every key and value text lies on
// character boundaries.
aux_cache::OpenedMap open(const std::filesystem::path& path, std::uint64_t fingerprint,
                          std::uint32_t word_count, std::uint32_t phrase_count, std::uint64_t bigram_contexts,
                          std::uint64_t trigram_contexts);

// Keys in section s, pairs in s + 1, u32 values in s + 2: pairs ordered and
// inside their sections, every value below `bound`.
bool check_triplet(const aux_cache::AuxMap& map, std::size_t s, std::uint32_t bound);

}  // namespace ime::core_aux
