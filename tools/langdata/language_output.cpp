/*
 * Writes the parts of a staged language folder that do not depend on one language's source format:
 * lexicon, key map, source record and caches. A builder fills one SourceRecord as it goes, and the
 * helpers here append to its contents and notes, so write_source_record has to come after them.
 * write_caches runs once the builder has returned, because it opens the finished lexicon through
 * the engine and, for Chinese tables, compares the cache with what that open loaded.
 */
#include "language_output.h"

#include <algorithm>

#include "data/aux_cache/lattice_aux.h"
#include "data/translit/zh_rank_order.h"
#include "engine/engine/open_engine.h"
#include "keymap.h"

namespace tolv::langdata {

ime::Status write_word_lexicon(const StagedFolder& folder, const std::string& lang,
                               std::vector<tools::WordValue> words, std::vector<tools::BigramRow> pairs) {
  tools::LexiconSource source;
  source.version = 3;
  source.lang = lang;
  source.words = std::move(words);
  source.bigrams = std::move(pairs);
  return tools::write_lexicon_file(folder.file(lang + ".imlx"), source);
}

ime::Status write_source_record(const StagedFolder& folder, const SourceRecord& record) {
  IME_TRY_ASSIGN(text, source_record_text(record));
  return folder.write_text(kSourceRecordName, text);
}

void note_malformed_rules(SourceRecord& record, const std::string& affix_file,
                          const std::vector<std::size_t>& lines) {
  // With nothing skipped the record gets no affix note at all.
  if (lines.empty()) return;
  std::string numbers;
  for (const std::size_t line : lines) numbers += (numbers.empty() ? "" : ", ") + std::to_string(line);
  record.notes.push_back("Affix file: " + std::to_string(lines.size()) + " malformed rule line(s) of " +
                         affix_file + " skipped (line " + numbers + ").");
}

ime::Status write_keymap(const StagedFolder& folder, const std::string& lang,
                         const std::filesystem::path& layout, bool vowel_slips, SourceRecord& record) {
  IME_TRY_ASSIGN(tsv, keymap_from_layout(layout, vowel_slips));
  const std::string file = lang + "_keymap.tsv";
  IME_TRY(folder.write_text(file, tsv));
  std::size_t rows = 0;
  for (const char c : tsv) rows += c == '\n';
  // One line is not counted as a row, so 41 newlines are listed as 40 rows. The text must hold at
  // least one newline, or the unsigned subtraction wraps.
  record.contents.push_back(content_line(file, std::to_string(rows - 1) + " rows"));
  std::string note = "Key map: for each letter, the letters of the keys beside it (cost " +
                     std::string(kBesideCost) + ") and above or below it (cost " +
                     std::string(kAboveBelowCost) + ") on the application's own keyboard layout " +
                     layout.filename().string() + ", which fuzzy typing tries in its place";
  // The same flag went to keymap_from_layout, so the note mentions vowel slips only when they were
  // asked for.
  if (vowel_slips)
    note += "; and each vowel a, e, i, o, u for another (cost " + std::string(kVowelSlipCost) + ")";
  record.notes.push_back(note + ".");
  return {};
}

namespace {

bool same_bytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // The four-iterator form also compares lengths, so a block that is merely a prefix of the other
  // does not match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The Chinese tables read back from their cache are those the open read from
// the folder's text tables, bit for bit, and the rank order and the rare
// words are those worked out from them and the transliteration index.
ime::Status check_lattice_cache(const StagedFolder& folder, const ime::engine::OpenedEngine& opened) {
  const ime::engine::EngineAssets& assets = opened.engine.assets();
  const std::string& file = opened.lattice_cache.file;
  // Opened against the fingerprint and lexicon of the engine just opened, so the cache is read
  // back for the same inputs it was written from.
  auto tables =
      ime::aux_cache::open_lattice(folder.file(file), assets.lattice_aux_fingerprint(), assets.lexicon);
  if (!tables)
    return ime::fail(file +
                     " does not read back: " + std::string(ime::aux_cache::refusal_text(tables.error())));
  const ime::zh_lattice::ZhAssets& zh = *assets.zh;
  const ime::lexical_prefix_index::Index* index = assets.translit.prefix_index();
  if (index == nullptr) return ime::fail("the Chinese transliteration index has no lexical prefix index");
  // The rank order is computed afresh here for the comparison, which is why a missing prefix index
  // has to fail first.
  const ime::zh_lattice::RankOrder live =
      ime::translit::compute_rank_order(*index, assets.translit, assets.lexicon, zh.readings);
  // The s2t table is optional: both sides must have it with equal bytes, or both must lack it. One
  // side alone counts as a difference.
  const bool conversion_same =
      tables->s2t && zh.s2t ? same_bytes(tables->s2t->block(), zh.s2t->block()) : !tables->s2t && !zh.s2t;
  if (!same_bytes(tables->table->block(), zh.table->block()) ||
      !same_bytes(tables->readings.block(), zh.readings.block()) || !conversion_same ||
      !same_bytes(tables->segmentation.block(), assets.segmentation->block()) ||
      !same_bytes(tables->rank_order.block(), live.block()) ||
      !same_bytes(tables->rare_words.block(), assets.zh_rare_words().block()))
    return ime::fail(file + " reads back other tables than the folder's");
  return {};
}

}  // namespace

ime::Status write_caches(const StagedFolder& folder, const std::string& lang) {
  // The lexicon must already be in the folder under this name, as write_word_lexicon leaves it.
  auto opened = ime::engine::open_engine(folder.file(lang + ".imlx"), ime::engine::kOpenWriteCaches);
  if (!opened) return ime::fail("the built folder does not open: " + opened.error().message);
  if (!opened->core_cache.written) return ime::fail("cannot write " + opened->core_cache.file);
  // Only a recorded refusal makes the lattice cache required and compared; without one, this step
  // is passed over and the folder still succeeds.
  if (opened->lattice_cache.refusal) {
    if (!opened->lattice_cache.written) return ime::fail("cannot write " + opened->lattice_cache.file);
    IME_TRY(check_lattice_cache(folder, *opened));
  }
  return {};
}

std::string content_line(const std::string& file, const std::string& what) { return file + ": " + what; }

}  // namespace tolv::langdata
