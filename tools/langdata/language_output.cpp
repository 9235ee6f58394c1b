#include "language_output.h"

#include "engine/engine/open_engine.h"
#include "keymap.h"

namespace tolv::langdata {

ime::Status write_word_lexicon(const StagedFolder& folder, const std::string& lang,
                               std::vector<tools::WordValue> words) {
  tools::LexiconSource source;
  source.version = 3;
  source.lang = lang;
  source.words = std::move(words);
  return tools::write_lexicon_file(folder.file(lang + ".imlx"), source);
}

ime::Status write_source_record(const StagedFolder& folder, const SourceRecord& record) {
  IME_TRY_ASSIGN(text, source_record_text(record));
  return folder.write_text(kSourceRecordName, text);
}

void note_malformed_rules(SourceRecord& record, const std::string& affix_file,
                          const std::vector<std::size_t>& lines) {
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
  record.contents.push_back(content_line(file, std::to_string(rows - 1) + " rows"));
  std::string note = "Key map: for each letter, the letters of the keys beside it (cost " +
                     std::string(kBesideCost) + ") and above or below it (cost " +
                     std::string(kAboveBelowCost) + ") on the application's own keyboard layout " +
                     layout.filename().string() + ", which fuzzy typing tries in its place";
  if (vowel_slips)
    note += "; and each vowel a, e, i, o, u for another (cost " + std::string(kVowelSlipCost) + ")";
  record.notes.push_back(note + ".");
  return {};
}

ime::Status write_caches(const StagedFolder& folder, const std::string& lang) {
  auto opened = ime::engine::open_engine(folder.file(lang + ".imlx"), ime::engine::kOpenWriteCaches);
  if (!opened) return ime::fail("the built folder does not open: " + opened.error().message);
  if (!opened->core_cache.written) return ime::fail("cannot write " + opened->core_cache.file);
  return {};
}

std::string content_line(const std::string& file, const std::string& what) { return file + ": " + what; }

}  // namespace tolv::langdata
