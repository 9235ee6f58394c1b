#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/sha256.h"
#include "base/write_once.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_lattice/completion_table.h"
#include "chinese/zh_lattice/rank_order.h"
#include "chinese/zh_lattice/rare_words.h"
#include "chinese/zh_lattice/text_table_load.h"
#include "chinese/zh_lattice/zh_readings.h"
#include "chinese/zh_lattice/zh_s2t.h"

namespace ime::zh_input_preview {
class ChineseInputAssets;
}

namespace ime::zh_lattice {

// The Chinese data of an engine that the lexicon does not hold. Filled while
// the engine opens, before it is shared, and read-only afterwards.
struct ZhAssets {
  ZhAssets() = default;
  explicit ZhAssets(std::shared_ptr<const pinyin::SyllableTable> syllables) : table(std::move(syllables)) {}

  std::shared_ptr<const pinyin::SyllableTable> table = std::make_shared<const pinyin::SyllableTable>();
  ZhReadings readings;
  std::optional<ZhS2T> s2t;  // absent until a non-empty table is loaded
  // The Chinese input slot: the assets compositions are scored with, set
  // once (derived from this engine on first use, or installed from the
  // pack's file), and the lexicon's source identity, recorded when the pack
  // load finished, that installed assets must name as their parent.
  WriteOnce<zh_input_preview::ChineseInputAssets> input_assets;
  std::optional<Sha256Digest> input_parent_identity;
  // Per block of 64 transliteration entries, the largest unigram value of its
  // words (at least 1); made by the first range-prior query.
  WriteOnce<std::vector<std::uint32_t>> translit_prior_blocks;
  // The rank order of the transliteration entries under the readings in
  // use: set while the engine opens (mapped from the cache or computed),
  // computed again by the first reader after a replaced index or readings.
  WriteOnce<RankOrder> rank_order;
  // The rare words and entries as the cache holds them, set while the engine
  // opens; absent otherwise, when the engine works them out on first use.
  std::optional<RareWords> rare_words;
  // The best lexicon completions of codes, by the readings and index in use.
  CompletionTable completions;

  // Drops what was derived from the previous transliteration index.
  void translit_index_replaced();

  // Replaces the readings with the file's, even when it has no valid line,
  // and empties the input slot, which was derived from the old readings. A
  // file that cannot be read or is not UTF-8 leaves everything as it was.
  TextTableLoad load_readings(const std::filesystem::path& path, const WordLookup& word_id);

  // Replaces the conversion table with the file's when that has an entry; an
  // unreadable file or one without entries leaves the current table.
  TextTableLoad load_s2t(const std::filesystem::path& path);

  // Takes both tables as read from a cache, where both loaders would have
  // left them: the readings replaced (and the input slot emptied), the
  // conversion table replaced when there is one.
  void install_tables(ZhReadings new_readings, std::optional<ZhS2T> new_s2t);

 private:
  // The input slot and the completions were derived from the old readings.
  void replace_readings(ZhReadings new_readings);
};

}  // namespace ime::zh_lattice
