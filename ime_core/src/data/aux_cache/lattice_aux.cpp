/*
 * Stores six Chinese tables in one cache file and rebuilds them from its mapping. Saving gathers
 * each table's block into a section list for the generic writer. Opening gives each section, with
 * the shared mapping, to that table's from_block, then checks the tables against each other and
 * the lexicon; a failed check refuses the whole cache.
 */
#include "data/aux_cache/lattice_aux.h"

#include <array>
#include <span>

namespace ime::aux_cache {

bool save_lattice(const std::filesystem::path& path, std::uint64_t fingerprint,
                  const pinyin::SyllableTable& table, const zh_lattice::ZhReadings& readings,
                  const zh_lattice::ZhS2T* s2t, const zh_segmentation::Segmentation& segmentation,
                  const zh_lattice::RankOrder& rank_order, const zh_lattice::RareWords& rare_words) {
  // Positions must follow the LatticeSection values, by which opening finds each block. A null s2t
  // becomes an empty section.
  const std::array<std::span<const std::uint8_t>, kLatticeSections> sections = {
      table.block(),
      readings.block(),
      s2t != nullptr ? s2t->block() : std::span<const std::uint8_t>(),
      segmentation.block(),
      rank_order.block(),
      rare_words.block()};
  return save_generic(path, kLatticeMagic, kLatticeVersion, fingerprint, sections);
}

Result<LatticeTables, Refusal> open_lattice(const std::filesystem::path& path, std::uint64_t fingerprint,
                                            const format::Lexicon& lexicon) {
  auto opened = open_generic(path, kLatticeMagic, kLatticeVersion, fingerprint, kLatticeSections, {});
  if (!opened) return opened.error();
  const std::shared_ptr<const AuxMap>& map = *opened;
  auto table = pinyin::SyllableTable::from_block(map->bytes(kSyllableTable), map);
  auto readings = zh_lattice::ZhReadings::from_block(map->bytes(kReadings), map);
  std::optional<zh_lattice::ZhS2T> s2t;
  // Length zero means no conversion table and leaves s2t unset; a section with bytes must give a
  // table that is not empty.
  if (map->sec_len(kConversion) != 0) {
    s2t = zh_lattice::ZhS2T::from_block(map->bytes(kConversion), map);
    if (!s2t || s2t->empty()) return Refusal::kStructure;
  }
  auto segmentation = zh_segmentation::Segmentation::from_block(lexicon, map->bytes(kSegmentation), map);
  auto rank_order = zh_lattice::RankOrder::from_block(map->bytes(kRankOrder), map);
  auto rare_words = zh_lattice::RareWords::from_block(map->bytes(kRareWords), map);
  // Must come before the fits check, which dereferences rare_words and rank_order.
  if (!table || !readings || !segmentation || !rank_order || !rare_words) return Refusal::kStructure;
  // The rank order holds one element per transliteration entry.
  if (!rare_words->fits(lexicon.word_count(), rank_order->size())) return Refusal::kStructure;
  // Comes last because the checks above read the mapped blocks.
  map->drop_resident_pages();
  return LatticeTables{std::make_shared<const pinyin::SyllableTable>(std::move(*table)),
                       std::move(*readings),
                       std::move(s2t),
                       std::move(*segmentation),
                       std::move(*rank_order),
                       std::move(*rare_words),
                       map};
}

}  // namespace ime::aux_cache
