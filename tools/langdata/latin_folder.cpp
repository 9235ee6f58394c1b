// "latin" from the English and American SCOWL lists up to size 70.

#include <map>

#include "language_builders.h"
#include "language_output.h"
#include "scowl_words.h"
#include "word_weights.h"

namespace tolv::langdata {

namespace {
constexpr int kMaxLevel = 70;
}  // namespace

ime::Status build_latin(std::span<const std::filesystem::path> sources, const StagedFolder& folder) {
  IME_TRY_ASSIGN(scowl, read_scowl_words(sources[0], kMaxLevel));
  std::vector<tools::WordValue> words;
  words.reserve(scowl.words.size());
  std::map<int, std::size_t> per_level;
  for (const LeveledWord& word : scowl.words) {
    words.push_back({word.text, level_and_length_weight(weight_of_level(word.level), word.text)});
    ++per_level[word.level];
  }
  const std::size_t word_count = words.size();
  IME_TRY(write_word_lexicon(folder, "latin", std::move(words)));

  SourceRecord record{"latin",
                      {{"scowl",
                        "SCOWL copyright notice (permissive: use, copy, modify, distribute and sell, "
                        "keeping the notice); parts from public-domain word lists",
                        {}}},
                      {content_line("latin.imlx", std::to_string(word_count) + " words, no n-grams")},
                      {}};
  for (const auto& file : scowl.files) record.packages[0].files.push_back(file.string());
  record.notes.push_back(
      "Words: every entry of the english-* and american-* lists (words, upper-case words, "
      "proper names, contractions, abbreviations) up to size 70; possessive forms (\"'s\") left "
      "out (" +
      std::to_string(scowl.possessives_left_out) + " list lines).");
  record.notes.push_back(
      "Weights: SCOWL gives no counts, only size levels, and Debian packages no word frequencies for "
      "English. A word's level weight is 2^((70 - level) / 5) for the smallest level that lists it, so each "
      "step of five levels halves it; its count is 16 times that plus 16 less its length in characters "
      "(at most 16), so that within a level a shorter word comes first and no word passes one of a "
      "smaller level:");
  for (const auto& [level, count] : per_level)
    record.notes.push_back("  level " + std::to_string(level) + ": level weight " +
                           std::to_string(weight_of_level(level)) + ", " + std::to_string(count) + " words");
  IME_TRY(write_keymap(folder, "latin", sources[1], true, record));
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
