#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/result.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_lattice/zh_readings.h"
#include "chinese/zh_lattice/zh_s2t.h"
#include "data/aux_cache/aux_file.h"
#include "data/format/lexicon.h"
#include "data/zh_segmentation/segmentation.h"

namespace ime::aux_cache {

// The Chinese tables cache ("<lang>_lattice.aux") of a probability lexicon:
// SVLX, version 1, four sections, each one table as its own block: the
// syllable table, the readings, the simplified-to-traditional table and the
// training segmentation table. Opened, the tables are read in place from the
// mapping.
inline constexpr std::uint32_t kLatticeMagic = magic_of("SVLX");
inline constexpr std::uint32_t kLatticeVersion = 1;
inline constexpr std::size_t kLatticeSections = 4;

enum LatticeSection : std::size_t {
  kSyllableTable = 0,
  kReadings = 1,
  kConversion = 2,    // empty when the folder has no conversion table
  kSegmentation = 3,
};

// The tables of an opened cache; they keep its mapping alive.
struct LatticeTables {
  std::shared_ptr<const pinyin::SyllableTable> table;
  zh_lattice::ZhReadings readings;
  std::optional<zh_lattice::ZhS2T> s2t;
  zh_segmentation::Segmentation segmentation;
};

// True when the file was written.
bool save_lattice(const std::filesystem::path& path, std::uint64_t fingerprint,
                  const pinyin::SyllableTable& table, const zh_lattice::ZhReadings& readings,
                  const zh_lattice::ZhS2T* s2t, const zh_segmentation::Segmentation& segmentation);

// The tables of the cache at `path` when it matches the fingerprint and each
// table's block passes its own checks against the lexicon.
Result<LatticeTables, Refusal> open_lattice(const std::filesystem::path& path, std::uint64_t fingerprint,
                                            const format::Lexicon& lexicon);

}  // namespace ime::aux_cache
