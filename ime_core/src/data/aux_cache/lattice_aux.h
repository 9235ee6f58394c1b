#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/result.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_lattice/rank_order.h"
#include "chinese/zh_lattice/rare_words.h"
#include "chinese/zh_lattice/zh_readings.h"
#include "chinese/zh_lattice/zh_s2t.h"
#include "data/aux_cache/aux_file.h"
#include "data/format/lexicon.h"
#include "data/zh_segmentation/segmentation.h"

namespace ime::aux_cache {

// The Chinese tables cache ("<lang>_lattice.aux") of a probability lexicon:
// SVLX, version 3, six sections, each one table as its own block: the
// syllable table, the readings, the simplified-to-traditional table, the
// training segmentation table, the rank order of the transliteration
// entries and the rare words and entries. Opened, the tables are read in
// place from the mapping.
inline constexpr std::uint32_t kLatticeMagic = magic_of("SVLX");
inline constexpr std::uint32_t kLatticeVersion = 3;
inline constexpr std::size_t kLatticeSections = 6;

enum LatticeSection : std::size_t {
  kSyllableTable = 0,
  kReadings = 1,
  kConversion = 2,    // empty when the folder has no conversion table
  kSegmentation = 3,
  kRankOrder = 4,
  kRareWords = 5,
};

// The tables of an opened cache; they keep its mapping alive.
struct LatticeTables {
  std::shared_ptr<const pinyin::SyllableTable> table;
  zh_lattice::ZhReadings readings;
  std::optional<zh_lattice::ZhS2T> s2t;
  zh_segmentation::Segmentation segmentation;
  // Its sizes and values checked; whether it fits the transliteration index
  // (`translit::rank_order_fits`) is known only once that is open, and a
  // table that does not fit refuses the whole cache.
  zh_lattice::RankOrder rank_order;
  // Checked against the lexicon's words and the rank order's entries.
  zh_lattice::RareWords rare_words;
  // The mapping the tables are read from, to give back the pages a later
  // check reads.
  std::shared_ptr<const AuxMap> map;
};

// True when the file was written.
bool save_lattice(const std::filesystem::path& path, std::uint64_t fingerprint,
                  const pinyin::SyllableTable& table, const zh_lattice::ZhReadings& readings,
                  const zh_lattice::ZhS2T* s2t, const zh_segmentation::Segmentation& segmentation,
                  const zh_lattice::RankOrder& rank_order, const zh_lattice::RareWords& rare_words);

// The tables of the cache at `path` when it matches the fingerprint and each
// table's block passes its own checks against the lexicon.
Result<LatticeTables, Refusal> open_lattice(const std::filesystem::path& path, std::uint64_t fingerprint,
                                            const format::Lexicon& lexicon);

}  // namespace ime::aux_cache
