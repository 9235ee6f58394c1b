// Fuzz target of the core cache reader ("<lang>_core.aux"): any file is
// refused or opened, and an opened one reads without fault through every
// view the engine maps from it, each key found where it stands and every id
// below the count of what it names; the suffix tables it holds name their
// own suffixes, and a crowded prefix's list names no word past the lexicon.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/core_aux_cache.h"
#include "engine/engine/folded_prefix_index.h"
#include "engine/engine/main_indexes.h"
#include "engine/engine/side_tables.h"
#include "engine/engine/suffix_tables.h"
#include "fuzz_file.h"
#include "fuzz_support.h"

namespace {

using namespace ime;

constexpr std::uint32_t kWords = 1000;
constexpr std::uint32_t kPhrases = 100;

// The section length the header gives, so that the context counts the cache
// must match are reached (other counts are refused at once).
std::uint64_t header_length(const std::uint8_t* data, std::size_t size, std::size_t section) {
  std::uint64_t value = 0;
  const std::size_t at = 24 + 8 * section;
  for (std::size_t i = 0; i < 8 && at + i < size; ++i) value |= std::uint64_t{data[at + i]} << (8 * i);
  return value;
}

void check_ids(const engine::FlatStrIdMap& map, std::uint32_t bound) {
  for (std::size_t i = 0; i < map.size(); ++i) {
    const auto ids = map.get(map.key_at(i));
    FUZZ_REQUIRE(ids.has_value());
    for (const std::uint32_t id : *ids) FUZZ_REQUIRE(id < bound);
  }
}

template <class Map>
void check_values(const Map& map) {
  for (std::size_t i = 0; i < map.size(); ++i) {
    FUZZ_REQUIRE(map.find(map.key_at(i)).found);
    const auto [begin, end] = map.val_range(i);
    FUZZ_REQUIRE(begin <= end && end <= map.value_count());
    for (std::uint32_t j = begin; j < end; ++j) (void)map.val_at(j);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& path = fuzz::write_input(data, size);
  const std::uint64_t bigram_contexts = header_length(data, size, core_aux::kBigramSums) / 8;
  const std::uint64_t trigram_contexts = header_length(data, size, core_aux::kTrigramSums) / 8;
  const auto opened = core_aux::open(path, fuzz::header_fingerprint(data, size), kWords, kPhrases,
                                     bigram_contexts, trigram_contexts);
  if (!opened) return 0;
  const auto& map = *opened;
  check_ids(engine::FlatStrIdMap::mapped(map, core_aux::kPrefixIdx), kWords);
  check_ids(engine::FlatStrIdMap::mapped(map, core_aux::kFvsIdx), kWords);
  check_ids(engine::FlatStrIdMap::mapped(map, core_aux::kPhraseHeadIdx), kPhrases);
  check_ids(engine::FlatStrIdMap::mapped(map, core_aux::kPhraseIdx), kPhrases);
  const auto fvs = engine::FvsView::mapped(map);
  for (std::size_t i = 0; i < fvs.size(); ++i) {
    (void)fvs.key_at(i);
    FUZZ_REQUIRE(fvs.word_at(i) < kWords);
  }
  const engine::U64View bigram_sums(map, core_aux::kBigramSums);
  const engine::U64View trigram_sums(map, core_aux::kTrigramSums);
  FUZZ_REQUIRE(bigram_sums.size() == bigram_contexts && trigram_sums.size() == trigram_contexts);
  for (std::size_t i = 0; i < bigram_sums.size(); ++i) (void)bigram_sums.at(i);
  for (std::size_t i = 0; i < trigram_sums.size(); ++i) (void)trigram_sums.at(i);
  const engine::PairView predict_fb(map, core_aux::kPredictFb);
  for (std::size_t i = 0; i < predict_fb.size(); ++i) FUZZ_REQUIRE(predict_fb.at(i).first < kWords);
  const engine::U32View suffix_ids(map, core_aux::kMvfSuffixIds);
  for (std::size_t i = 0; i < suffix_ids.size(); ++i) FUZZ_REQUIRE(suffix_ids.at(i) < kWords);
  check_values(engine::FlatStrPairsMap::mapped(map, core_aux::kStemBigram));
  const auto abbrev = engine::FlatAbbrev::mapped(map, core_aux::kAbbrevMap);
  check_values(abbrev);
  for (std::size_t j = 0; j < abbrev.value_count(); ++j) (void)abbrev.val_arc_at(j);

  engine::SuffixTables suffixes;
  suffixes.install(map);
  const std::size_t entries = suffixes.suffix_entries.size();
  for (std::size_t i = 0; i < entries; ++i) {
    FUZZ_REQUIRE(suffixes.entries_by_text[i] < entries);
    const auto entry = suffixes.suffix_map.entry_of(suffixes.suffix_entries[i].text);
    FUZZ_REQUIRE(entry && suffixes.suffix_entries[*entry].text == suffixes.suffix_entries[i].text);
    (void)engine::stem_meets(suffixes.suffix_entries[i].condition, "stem");
  }
  const engine::FlatStrIdMap& heads = suffixes.suffix_chains.heads();
  check_ids(heads, static_cast<std::uint32_t>(entries));
  const engine::FoldedPrefixIndex folded = engine::FoldedPrefixIndex::mapped(map, core_aux::kFoldedPrefixes, kWords);
  const engine::FlatStrIdMap folded_keys = engine::FlatStrIdMap::mapped(map, core_aux::kFoldedPrefixes);
  for (std::size_t i = 0; i < folded_keys.size(); ++i) {
    const auto tops = folded.find(folded_keys.key_at(i));
    if (!tops) continue;
    for (const auto* ids : {&tops->lower, &tops->capital}) {
      for (std::size_t j = 0; j < ids->size(); ++j) FUZZ_REQUIRE((*ids)[j] < kWords);
    }
  }
  return 0;
}
