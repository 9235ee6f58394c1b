// "latin" from the English and American SCOWL lists up to size 70, weighed
// by how often English text in Debian uses each word.

#include <map>

#include "corpus.h"
#include "language_builders.h"
#include "language_output.h"
#include "scowl_words.h"
#include "script_letters.h"
#include "word_weights.h"

namespace tolv::langdata {

namespace {

// The record's note on words spells out this size as text, so the two must change together.
constexpr int kMaxLevel = 70;

// Changes only the ASCII letters A to Z and leaves other bytes alone, so UTF-8 accented letters
// keep their case and the result does not depend on the locale.
std::string ascii_lower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

// Sources arrive in the order of the builders table: SCOWL folder, keyboard layout, corpus list.
// The lists decide which words exist; the corpus only decides their weights, so a word found in
// the corpus alone is not added.
ime::Status build_latin(std::span<const std::filesystem::path> sources, const StagedFolder& folder) {
  IME_TRY_ASSIGN(scowl, read_scowl_words(sources[0], kMaxLevel));
  IME_TRY_ASSIGN(corpus, read_corpus(sources[2], CatalogueSide::kSources));
  const WordCounts counts = count_words(corpus, is_english_letter);
  std::vector<std::string> texts;
  // texts, used and scowl.words share one index: entry i of each concerns the same word.
  // Reordering or filtering one of them alone would give words the wrong counts and levels.
  texts.reserve(scowl.words.size());
  for (const LeveledWord& word : scowl.words) texts.push_back(word.text);
  const std::vector<std::uint64_t> used = counts_of_words(counts, texts, ascii_lower);

  std::vector<WordUse> uses;
  uses.reserve(texts.size());
  std::map<int, std::pair<std::size_t, std::size_t>> per_level;  // words, words the corpus has
  std::size_t counted = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    uses.push_back({texts[i], used[i], scowl.words[i].level});
    // The first word of a level creates its pair as zeros. Three words of one level with counts 5,
    // 0 and 2 leave 3 words and 2 seen there, and add 2 to counted.
    auto& [words, seen] = per_level[scowl.words[i].level];
    ++words;
    seen += used[i] > 0;
    counted += used[i] > 0;
  }
  UseWeights weights = weights_from_use(uses);
  // Taken before the next statement moves the words out, since the record still needs the number.
  const std::size_t word_count = weights.words.size();
  IME_TRY(write_word_lexicon(folder, "latin", std::move(weights.words)));

  SourceRecord record{"latin",
                      {{"scowl",
                        "SCOWL copyright notice (permissive: use, copy, modify, distribute and sell, "
                        "keeping the notice); parts from public-domain word lists",
                        {}}},
                      {content_line("latin.imlx", std::to_string(word_count) + " words, no n-grams")},
                      {}};
  // Index 0 is the SCOWL package listed in the initializer above; its files are known only from
  // what the reader returned.
  for (const auto& file : scowl.files) record.packages[0].files.push_back(file.string());
  IME_TRY(add_corpus_sources(corpus, record));
  record.notes.push_back(
      "Words: every entry of the english-* and american-* lists (words, upper-case words, "
      "proper names, contractions, abbreviations) up to size 70; possessive forms (\"'s\") left "
      "out (" +
      std::to_string(scowl.possessives_left_out) + " list lines).");
  record.notes.push_back(corpus_note(corpus, counts) +
                         " English text: the source strings of the message catalogues, the CLDR English "
                         "data and annotations, the fortunes.");
  record.notes.push_back(
      "Weights: how often the corpus uses the word (a word in capitals counts for its lower case when the "
      "lists have that, as most begin a sentence); " +
      std::to_string(counted) +
      " words have a count. A word weighs its count plus the median count of the words of its SCOWL size "
      "level, so that a common word the corpus lacks still passes rare words it has; equal estimates go "
      "by level, then the shorter word first. Per level (words, words with a count, median count):");
  // Each level's line joins the median from the weighting with the two tallies gathered in the
  // loop above.
  for (const auto& [level, expected] : weights.class_estimates)
    record.notes.push_back("  level " + std::to_string(level) + ": " +
                           std::to_string(per_level[level].first) + ", " +
                           std::to_string(per_level[level].second) + ", " + std::to_string(expected));
  // The key map adds its own content line and note to the record, so it must come before the
  // record is written. The flag turns on vowel slips for this language.
  IME_TRY(write_keymap(folder, "latin", sources[1], true, record));
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
