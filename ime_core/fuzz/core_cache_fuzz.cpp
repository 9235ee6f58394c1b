// Fuzz target of the core cache reader: any file is refused or opened, and an
// opened one reads without fault through every view the engine installs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/core_aux_cache.h"
#include "engine/engine/flat_abbrev.h"
#include "engine/engine/flat_str_id_map.h"
#include "engine/engine/flat_str_pairs_map.h"
#include "engine/engine/fvs_view.h"
#include "engine/engine/record_view.h"
#include "fuzz_file.h"

namespace {

using namespace ime;
using ime::fuzz::require;

constexpr std::uint32_t kWords = 1000;
constexpr std::uint32_t kPhrases = 1000;

std::uint64_t section_records(const std::uint8_t* data, std::size_t size, std::size_t section) {
  const std::size_t at = aux_cache::kHeaderSize + 8 * section;
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < 8 && at + i < size; ++i) length |= std::uint64_t{data[at + i]} << (8 * i);
  return length / 8;
}

void read_ids(const engine::FlatStrIdMap& map, std::uint32_t bound) {
  for (std::size_t k = 0; k < map.size(); ++k) {
    const std::vector<std::uint32_t> ids = map.get(map.key_at(k)).value();
    for (const std::uint32_t id : ids) require(id < bound);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& path = fuzz::write_input(data, size);
  // The n-gram context counts are those the file claims, so that the checks
  // behind them are reached.
  const auto opened = core_aux::open(path, fuzz::header_fingerprint(data, size), kWords, kPhrases,
                                     section_records(data, size, core_aux::kBigramSums),
                                     section_records(data, size, core_aux::kTrigramSums));
  if (!opened) return 0;
  const auto& map = *opened;
  read_ids(engine::FlatStrIdMap::mapped(map, core_aux::kPrefixIdx), kWords);
  read_ids(engine::FlatStrIdMap::mapped(map, core_aux::kFvsIdx), kWords);
  read_ids(engine::FlatStrIdMap::mapped(map, core_aux::kPhraseHeadIdx), kPhrases);
  read_ids(engine::FlatStrIdMap::mapped(map, core_aux::kPhraseIdx), kPhrases);
  const auto fvs = engine::FvsView::mapped(map);
  for (std::size_t i = 0; i < fvs.size(); ++i) {
    (void)fvs.key_at(i);
    require(fvs.word_at(i) < kWords);
  }
  for (const std::size_t s : {core_aux::kBigramSums, core_aux::kTrigramSums}) {
    const engine::U64View sums(map, s);
    for (std::size_t i = 0; i < sums.size(); ++i) (void)sums.at(i);
  }
  const engine::PairView predict(map, core_aux::kPredictFb);
  for (std::size_t i = 0; i < predict.size(); ++i) require(predict.at(i).first < kWords);
  const engine::U32View suffixes(map, core_aux::kMvfSuffixIds);
  for (std::size_t i = 0; i < suffixes.size(); ++i) require(suffixes.at(i) < kWords);
  const auto stems = engine::FlatStrPairsMap::mapped(map, core_aux::kStemBigram);
  for (std::size_t k = 0; k < stems.size(); ++k) {
    const auto [begin, end] = stems.val_range(k);
    for (std::uint32_t j = begin; j < end; ++j) (void)stems.val_at(j);
  }
  const auto abbrev = engine::FlatAbbrev::mapped(map, core_aux::kAbbrevMap);
  for (std::size_t k = 0; k < abbrev.size(); ++k) {
    const auto [begin, end] = abbrev.val_range(k);
    for (std::uint32_t j = begin; j < end; ++j) (void)abbrev.val_at(j);
  }
  return 0;
}
