#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/lazy_slot.h"

#include "chinese/zh_lattice/zh_assets.h"
#include "data/format/lexicon.h"
#include "engine/engine/main_indexes.h"
#include "engine/engine/phrase_tables.h"
#include "engine/engine/side_tables.h"
#include "engine/engine/suffix_tables.h"

namespace ime::engine {

// Stand-in for the transliteration index until its loader exists: only the
// number of its entries is read here (the suffix-code table needs codes).
struct TranslitIndex {
  std::size_t entry_count = 0;
};

// The read-only data of one language, shared by every view of it. Filled
// while one view holds the only reference; never changed once shared.
struct EngineAssets {
  explicit EngineAssets(format::Lexicon lex) : lexicon(std::move(lex)) {}

  format::Lexicon lexicon;
  std::string word_separator;
  std::optional<zh_lattice::ZhAssets> zh;
  TranslitIndex translit;

  SuffixTables suffixes;
  PhraseTables phrases;
  SideTables side;
  MainIndexes indexes;

  // Every word id of the lexicon, the highest unigram value first, equal
  // values by ascending id. Built once, by the first caller (the Chinese
  // segmentation table when it is installed), on the caller's thread.
  const std::vector<std::uint32_t>& word_order() const;

 private:
  // Filled once by `word_order`; the assets stay read-only otherwise.
  mutable LazySlot<std::vector<std::uint32_t>> word_order_;
};

}  // namespace ime::engine
