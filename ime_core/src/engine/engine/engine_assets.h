#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/lazy_slot.h"
#include "base/write_once.h"
#include "certified/zh_prediction/source/static_index.h"
#include "chinese/zh_lattice/zh_assets.h"
#include "data/format/lexicon.h"
#include "data/translit/translit_index.h"
#include "data/zh_probability/probability_row.h"
#include "data/zh_segmentation/segmentation.h"
#include "engine/engine/best_words.h"
#include "engine/engine/flat_str_id_map.h"
#include "engine/engine/main_indexes.h"
#include "engine/engine/next_letter_bests.h"
#include "engine/engine/phrase_tables.h"
#include "engine/engine/side_tables.h"
#include "engine/engine/suffix_tables.h"

namespace ime::engine {

// The sentence-start row of owned probability contexts: null when the
// lexicon has no sentence-start context.
struct ZhSentenceStartRow {
  std::shared_ptr<const zh_probability::ZhProbabilityRow> row;
};

// The read-only data of one language, shared by every view of it. Filled
// while one view holds the only reference; never changed once shared.
struct EngineAssets {
  explicit EngineAssets(format::Lexicon lex) : lexicon(std::move(lex)) {}

  // What the cache files must have been derived from to be used.
  std::uint64_t core_aux_fingerprint() const;
  std::uint64_t translit_aux_fingerprint() const;
  std::uint64_t lattice_aux_fingerprint() const;

  format::Lexicon lexicon;
  std::string word_separator;
  std::optional<zh_lattice::ZhAssets> zh;
  // The training segmentation table: present in a Chinese engine whose
  // lexicon holds probabilities, which were trained on text it segmented.
  std::optional<zh_segmentation::Segmentation> segmentation;
  // The transliteration index (for Chinese with its lexical prefix index) and
  // the best words of every code prefix of 1 to 4 characters.
  translit::TranslitIndex translit;
  FlatStrIdMap translit_prefix;

  SuffixTables suffixes;
  PhraseTables phrases;
  SideTables side;
  MainIndexes indexes;

  // Every word id of the lexicon, the highest unigram value first, equal
  // values by ascending id. Built once, by the first caller (the Chinese
  // segmentation table when it is installed), on the caller's thread.
  const std::vector<std::uint32_t>& word_order() const;
  // The highest unigram value of the lexicon; found by the first caller.
  std::uint32_t top_unigram() const;
  // The lexicon words a Chinese word search's span leaves out below its
  // cut (single characters, and empty words, whose unigram share is below
  // 1e-6) and the transliteration entries that read one: those the Chinese
  // tables cache installed, else worked out by the first caller.
  const zh_lattice::RareWords& zh_rare_words() const;
  bool zh_rare_character(std::uint32_t id) const { return zh_rare_words().word(id); }
  // How many transliteration entries of positions [start, end) read a rare
  // character.
  std::uint64_t zh_rare_entries(std::uint64_t start, std::uint64_t end) const {
    return zh_rare_words().entries_in(start, end);
  }
  // Finds the most frequent words of long prefixes; built by the first caller.
  const BestWords& best_words() const;
  // The best word behind each next letter of the short prefixes, from the
  // prefix index; built by the first caller.
  const NextLetterBests& next_letter_bests() const;

  // Built by the first owned probability context without a previous word;
  // a cancelled build stores nothing.
  WriteOnce<ZhSentenceStartRow> zh_sentence_start;
  // Built by the first prediction source over these assets; a failed or
  // cancelled build stores nothing.
  WriteOnce<zh_prediction::source::StaticIndex> zh_prediction_static_index;

 private:
  // Filled once by `word_order`; the assets stay read-only otherwise.
  mutable LazySlot<std::vector<std::uint32_t>> word_order_;
  mutable LazySlot<BestWords> best_words_;
  mutable LazySlot<zh_lattice::RareWords> zh_rare_words_;
  mutable LazySlot<NextLetterBests> next_letter_bests_;
};

}  // namespace ime::engine
