// "ug" from the Uyghur word list of tesseract-ocr-uig and the Uyghur text in
// Debian, which also weighs the words.

#include <map>
#include <set>

#include "corpus.h"
#include "language_builders.h"
#include "language_output.h"
#include "script_letters.h"
#include "tesseract_words.h"
#include "uyghur_spelling.h"
#include "word_pairs.h"
#include "word_weights.h"

namespace tolv::langdata {
namespace {

// At most this many words join the list from the corpus, the most used
// first.
constexpr std::size_t kMaxCorpusWords = 30000;

// The mapping counts_of_words is given here: the lexicon spells its words as the corpus does, so
// each word passes through as it is.
std::string unchanged(std::string_view word) { return std::string(word); }

}  // namespace

// Expects at least three paths in sources: the model's word list, the file write_keymap takes, and
// the corpus. One set of words drives everything after the reads: it is filled from the list,
// measured, widened from the corpus, measured again, then weighed and used to pick the pairs.
ime::Status build_ug(std::span<const std::filesystem::path> sources, const StagedFolder& folder) {
  IME_TRY_ASSIGN(listed, read_tesseract_words(sources[0]));
  IME_TRY_ASSIGN(corpus, read_corpus(sources[2], CatalogueSide::kTranslations));
  const WordCounts counts = count_words(corpus, is_arabic_letter);

  // A sorted set drops repeated words and fixes the order in which texts, and so the lexicon's
  // words, come out.
  std::set<std::string> words;
  for (const std::string& word : listed)
    if (is_uyghur_spelling(word)) words.insert(word);
  // Taken before the corpus words join, so that word_count - from_list in the notes is the number
  // of words added.
  const std::size_t from_list = words.size();
  const auto held_by = [&](const std::set<std::string>& lexicon) {
    return held_out_coverage(corpus, is_arabic_letter,
                             [&](const std::string& word) { return lexicon.contains(word); });
  };
  // Has to run before the set grows, since held_by looks words up in the set as it stands; the
  // second call below then shows what the corpus words add.
  const HeldOutCoverage held_by_list = held_by(words);
  // The text's words the list lacks, its inflected forms for the most part.
  std::map<std::string, std::uint64_t> unlisted;
  // Words the list already has are skipped here, so the places under kMaxCorpusWords go to new
  // words alone.
  for (const auto& [word, count] : counts.counts)
    if (is_uyghur_spelling(word) && !words.contains(word)) unlisted[word] += count;
  for (std::string& word : most_used(unlisted, kMaxCorpusWords)) words.insert(std::move(word));
  const HeldOutCoverage held = held_by(words);
  const std::vector<std::string> texts(words.begin(), words.end());
  // texts and used run in parallel: used[i] belongs to texts[i], and the loop below relies on it.
  const std::vector<std::uint64_t> used = counts_of_words(counts, texts, unchanged);
  std::vector<WordUse> uses;
  uses.reserve(texts.size());
  // Every word gets class 0, so the class's expected count raises all estimates alike and the
  // order comes from the count, then the length.
  for (std::size_t i = 0; i < texts.size(); ++i) uses.push_back({texts[i], used[i], 0});
  UseWeights weights = weights_from_use(uses);
  const std::size_t word_count = weights.words.size();
  // A pair stays only if both words are in the final set, corpus additions included; nullopt for
  // either one drops it.
  PairRows pairs = pair_rows(count_word_pairs(corpus, is_arabic_letter),
                             [&](const std::string& word) -> std::optional<std::string> {
                               if (!words.contains(word)) return std::nullopt;
                               return word;
                             });
  // Written before pairs.rows is moved into the lexicon, as the note counts those rows; word_count
  // is taken early for the same reason.
  const std::string pairs_text = pairs_note(pairs);
  IME_TRY(write_word_lexicon(folder, "ug", std::move(weights.words), std::move(pairs.rows)));

  SourceRecord record{
      "ug",
      {{"tesseract-ocr-uig", "Apache-2.0", {sources[0].string()}}},
      {content_line("ug.imlx", std::to_string(word_count) + " words, " + pairs_text)},
      {"Words: the word list of the tesseract model (unpacked with combine_tessdata -u, listed with "
       "dawg2wordlist, " +
           std::to_string(listed.size()) + " words), keeping the " + std::to_string(from_list) +
           " written in the Uyghur alphabet as Uyghur spells them (its 32 letters and the hamza, a vowel in "
           "the word, none first or after another vowel without the hamza between); the list also holds "
           "Arabic, Persian "
           "and Kurdish words. Added: the " +
           std::to_string(word_count - from_list) +
           " words of the corpus so spelled that the list lacks, inflected forms for the most part (at "
           "most " +
           std::to_string(kMaxCorpusWords) +
           ", the most used first; Debian has no Uyghur dictionary with affix rules to check them by).",
       corpus_note(corpus, counts) + " Uyghur text: the translations of the message catalogues and the CLDR "
                                     "Uyghur data and annotations.",
       "Weights: how often the corpus uses the word; equal counts go by length, the shorter word first. "
       "Every word reaches 20.",
       "Held-out text: " + std::to_string(held.tokens) + " running words; the lexicon holds " +
           held_share(held) + ", the list alone " + held_share(held_by_list) + ".",
       pairs_record_note()}};
  // The record is handed to both of these calls, so it is written out only after them.
  IME_TRY(add_corpus_sources(corpus, record));
  IME_TRY(write_keymap(folder, "ug", sources[1], false, record));
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
