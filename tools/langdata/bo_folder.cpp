// "bo" from the hunspell Tibetan dictionary, which describes syllables (its
// stems with their suffix rules spell every syllable it accepts), and the
// words of the tesseract Tibetan word list made of those syllables.

#include <algorithm>
#include <bit>
#include <map>
#include <set>

#include "corpus.h"
#include "hunspell_affixes.h"
#include "hunspell_dictionary.h"
#include "language_builders.h"
#include "language_output.h"
#include "script_letters.h"
#include "tesseract_words.h"
#include "word_pairs.h"
#include "word_weights.h"

namespace tolv::langdata {
namespace {

constexpr std::string_view kTsheg = "\u0F0B";
// The longest word, in syllables, that the corpus is searched for.
constexpr std::size_t kLongestWord = 4;

std::vector<std::string> syllables_of(std::string_view text) {
  std::vector<std::string> syllables;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(kTsheg, at);
    if (end == std::string_view::npos) end = text.size();
    syllables.emplace_back(text.substr(at, end - at));
    at = end + kTsheg.size();
  }
  return syllables;
}

std::string joined(const std::vector<std::string>& syllables, std::size_t from, std::size_t to) {
  std::string text = syllables[from];
  for (std::size_t i = from + 1; i < to; ++i) text.append(kTsheg).append(syllables[i]);
  return text;
}

// Calls `found` with every run of up to kLongestWord syllables of `parts`
// that is an entry of the lexicon.
template <class Found>
void for_each_entry(const std::vector<std::string>& parts, const std::set<std::string>& words, Found found) {
  for (std::size_t from = 0; from < parts.size(); ++from)
    for (std::size_t to = from + 1; to <= std::min(parts.size(), from + kLongestWord); ++to)
      if (const std::string text = joined(parts, from, to); words.contains(text)) found(text);
}

// Every two entries of the lexicon (of up to kLongestWord syllables each) of
// which one ends where the other begins in `parts`, counted `count` times.
void add_entry_pairs(const std::vector<std::string>& parts, const std::set<std::string>& words,
                     std::uint64_t count, WordPairs& pairs) {
  for (std::size_t cut = 1; cut < parts.size(); ++cut)
    for (std::size_t from = cut - std::min(cut, kLongestWord); from < cut; ++from) {
      const std::string first = joined(parts, from, cut);
      if (!words.contains(first)) continue;
      for (std::size_t to = cut + 1; to <= std::min(parts.size(), cut + kLongestWord); ++to)
        if (std::string second = joined(parts, cut, to); words.contains(second))
          pairs[{first, second}] += count;
    }
}

// A word of the list whose syllables are all syllables of the dictionary.
bool made_of(const std::string& word, const std::set<std::string>& syllables) {
  const auto parts = syllables_of(word);
  return parts.size() > 1 &&
         std::all_of(parts.begin(), parts.end(), [&](const std::string& s) { return syllables.contains(s); });
}

}  // namespace

ime::Status build_bo(std::span<const std::filesystem::path> sources, const StagedFolder& folder) {
  IME_TRY_ASSIGN(dictionary, read_hunspell_dictionary(sources[0], sources[1]));
  const AffixFile& affixes = dictionary.affixes;
  const std::vector<DictionaryEntry>& entries = dictionary.entries;
  IME_TRY_ASSIGN(listed, read_tesseract_words(sources[2]));
  IME_TRY_ASSIGN(corpus, read_corpus(sources[4], CatalogueSide::kTranslations));
  const WordCounts counts = count_words(corpus, is_tibetan_letter_or_tsheg);

  std::set<std::string> syllables;
  for (const DictionaryEntry& entry : entries)
    for (std::string& form : expand_suffixes(entry, affixes)) syllables.insert(std::move(form));
  std::set<std::string> words = syllables;
  std::vector<std::vector<std::string>> listed_words;  // each as its syllables
  for (const std::string& word : listed) {
    if (!made_of(word, syllables)) continue;
    words.insert(word);
    listed_words.push_back(syllables_of(word));
  }
  const std::size_t multi = words.size() - syllables.size();
  // How many words of the list hold each syllable or word: the only sign of
  // how common it is where Debian has almost no Tibetan text.
  std::map<std::string, std::uint64_t> words_holding;
  for (const auto& parts : listed_words)
    for_each_entry(parts, words, [&](const std::string& entry) { ++words_holding[entry]; });

  // Corpus counts: every syllable, and every run of up to kLongestWord
  // syllables that is a word of the lexicon.
  // Word pairs likewise: Tibetan writes no space between words, so the
  // pairs of a run are its entries that follow one another.
  std::map<std::string, std::uint64_t> used;
  WordPairs entry_pairs;
  for (const auto& [run, count] : counts.counts) {
    std::vector<std::string> parts = syllables_of(run);
    std::erase(parts, std::string());
    for_each_entry(parts, words, [&](const std::string& entry) { used[entry] += count; });
    add_entry_pairs(parts, words, count, entry_pairs);
  }
  // Tibetan runs its words together: a running word of the held-out text
  // counts as held when the lexicon has every syllable of it.
  const HeldOutCoverage held =
      held_out_coverage(corpus, is_tibetan_letter_or_tsheg, [&](const std::string& run) {
        std::vector<std::string> parts = syllables_of(run);
        std::erase(parts, std::string());
        return std::all_of(parts.begin(), parts.end(),
                           [&](const std::string& part) { return syllables.contains(part); });
      });
  PairRows pairs =
      pair_rows(entry_pairs, [](const std::string& entry) { return std::optional<std::string>(entry); });
  const std::string pairs_text = pairs_note(pairs);

  // The fall-back class: the fewer words of the list hold an entry, the
  // rarer it is (each halving one class down).
  std::vector<WordUse> uses;
  uses.reserve(words.size());
  std::size_t counted = 0;
  for (const std::string& word : words) {
    const auto holding = words_holding.find(word);
    const int fallback_class =
        15 - static_cast<int>(std::min<std::uint64_t>(
                 15, std::bit_width(holding == words_holding.end() ? std::uint64_t{0} : holding->second)));
    const auto it = used.find(word);
    const std::uint64_t count = it == used.end() ? 0 : it->second;
    counted += count > 0;
    uses.push_back({word, count, fallback_class});
  }
  IME_TRY(write_word_lexicon(folder, "bo", weights_from_use(uses).words, std::move(pairs.rows)));

  SourceRecord record{
      "bo",
      {{"hunspell-bo", "CC0 1.0", {sources[0].string(), sources[1].string()}},
       {"tesseract-ocr-bod", "Apache-2.0", {sources[2].string()}}},
      {content_line("bo.imlx", std::to_string(syllables.size()) + " syllables and " + std::to_string(multi) +
                                   " words of several syllables, " + pairs_text)},
      {"Syllables: every syllable the dictionary accepts, spelled out from its " +
           std::to_string(entries.size()) +
           " stems (prefix, head, root, subscript, vowel) with its suffix rules (final and post-final "
           "consonants, the particles that join a syllable), without the tsheg.",
       "Words: the words of several syllables of the tesseract model's word list (unpacked with "
       "combine_tessdata -u, listed with dawg2wordlist, " +
           std::to_string(listed.size()) +
           " entries) whose every syllable is one of the dictionary's, with the tsheg between the syllables "
           "and none after the last; the others are misread text, Dzongkha spellings or transliterations.",
       corpus_note(corpus, counts) + " Tibetan text: the CLDR Tibetan data; Debian has no other.",
       "Weights: how often the corpus uses the syllable or word (every run of up to " +
           std::to_string(kLongestWord) + " syllables found), " + std::to_string(counted) +
           " with a count. The corpus is small, so a class decides next: the more words of the tesseract "
           "list hold the syllable or word, the more common it counts (a class for each doubling); then the "
           "shorter first. Every entry reaches 20.",
       "Held-out text: " + std::to_string(held.tokens) +
           " running words (runs of syllables between marks and spaces); the lexicon has every syllable of " +
           held_share(held) + ".",
       pairs_record_note() + " Tibetan writes no space between words: the pairs of a run of syllables are "
                             "its entries that end where the next begins."}};
  IME_TRY(add_corpus_sources(corpus, record));
  note_malformed_rules(record, sources[0].string(), affixes.malformed_rules);
  IME_TRY(write_keymap(folder, "bo", sources[3], false, record));
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
