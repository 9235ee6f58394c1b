#include "language_output.h"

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

std::string content_line(const std::string& file, const std::string& what) { return file + ": " + what; }

}  // namespace tolv::langdata
