// "mn_cyrl" from the hunspell Mongolian dictionary: its entries and the
// inflected forms of them that the Mongolian text in Debian writes, not every
// form its affix rules generate (hundreds of millions); the rest of
// inflection goes to the suffix tables. Weights count that text.

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "corpus.h"
#include "data/query_norm/normalize_query.h"

#include "hunspell_affixes.h"
#include "hunspell_dictionary.h"
#include "language_builders.h"
#include "language_output.h"
#include "script_letters.h"
#include "suffix_tables.h"
#include "text/utf8.h"
#include "word_pairs.h"
#include "word_weights.h"

namespace tolv::langdata {
namespace {

// At most this many inflected forms join the entries, the most used first.
constexpr std::size_t kMaxForms = 30000;
// At most this many other words of the corpus join them, the most used first.
constexpr std::size_t kMaxCorpusWords = 30000;
// A word the dictionary does not know joins only when the corpus writes it
// this often: a word written once is as often a translator's typo.
constexpr std::uint64_t kMinCorpusCount = 2;
// Nor when a known word one letter away is written this many times as often:
// then it is that word mistyped (эсвэх for эсвэл).
constexpr std::uint64_t kTypoRatio = 100;

// The lower-case Mongolian alphabet.
constexpr std::u32string_view kMongolianLetters = U"абвгдеёжзийклмноөпрстуүфхцчшщъыьэюя";

// Every text one letter away from `word`: a letter of the alphabet left
// out, put in or put in place of another, two letters swapped.
std::vector<std::u32string> one_letter_away(const std::u32string& word) {
  std::vector<std::u32string> out;
  for (std::size_t i = 0; i <= word.size(); ++i) {
    if (i < word.size()) out.push_back(word.substr(0, i) + word.substr(i + 1));
    if (i + 1 < word.size()) {
      std::u32string swapped = word;
      std::swap(swapped[i], swapped[i + 1]);
      out.push_back(std::move(swapped));
    }
    for (const char32_t letter : kMongolianLetters) {
      out.push_back(word.substr(0, i) + letter + word.substr(i));
      if (i < word.size() && word[i] != letter) {
        std::u32string replaced = word;
        replaced[i] = letter;
        out.push_back(std::move(replaced));
      }
    }
  }
  return out;
}

// The lower case the engine folds a typed word to.
std::string folded(std::string_view word) { return ime::query_norm::normalize_query("mn_cyrl", word); }

// The corpus's words that are no entry but a form the affix rules make of
// one (in lower case when that is one), the most used first, at most
// kMaxForms. Running text is mostly such forms (байна, гэсэн), which no
// stem and suffix of the suffix tables spell when the rule rewrites the
// stem's end.
std::vector<std::string> used_forms(const WordCounts& counts, const std::map<std::string, bool>& entries,
                                    const SuffixAnalyser& analyser) {
  std::map<std::string, std::uint64_t> forms;
  for (const auto& [word, count] : counts.counts) {
    const std::string lower = folded(word);
    if (entries.contains(lower) || entries.contains(word)) continue;
    if (analyser.accepts(lower))
      forms[lower] += count;
    else if (analyser.accepts(word))
      forms[word] += count;
  }
  return most_used(forms, kMaxForms);
}

// The Mongolian alphabet: the Russian letters, ө and ү, either case.
bool is_mongolian_letter(char32_t c) {
  return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451 || c == 0x04E8 || c == 0x04E9 ||
         c == 0x04AE || c == 0x04AF;
}

// The corpus's words that neither the dictionary nor its affix rules know,
// written at least kMinCorpusCount times in the Mongolian alphabet (in lower
// case, as the engine folds them; words with capitals further in, such as
// abbreviations, left out) and not a known word mistyped, the most used
// first, at most kMaxCorpusWords: postpositions the dictionary lacks (руу,
// рүү), loanwords, names.
std::vector<std::string> unknown_words(const WordCounts& counts, const std::map<std::string, bool>& entries,
                                       const std::vector<std::string>& forms) {
  const std::unordered_set<std::string> known(forms.begin(), forms.end());
  const auto is_known = [&](const std::string& word) {
    return entries.contains(word) || known.contains(word);
  };
  std::unordered_map<std::string, std::uint64_t> used;  // by lower case
  for (const auto& [word, count] : counts.counts) used[folded(word)] += count;
  const auto mistyped = [&](const std::string& word, std::uint64_t count) {
    for (const std::u32string& near : one_letter_away(ime::utf8::decode(word))) {
      const std::string text = ime::utf8::encode(near);
      const auto found = used.find(text);
      if (found != used.end() && found->second >= kTypoRatio * count && is_known(text)) return true;
    }
    return false;
  };
  std::map<std::string, std::uint64_t> unknown;
  for (const auto& [word, count] : counts.counts) {
    const std::u32string letters = ime::utf8::decode(word);
    if (!std::all_of(letters.begin(), letters.end(), is_mongolian_letter)) continue;
    const std::string lower = folded(word);
    if (ime::utf8::decode(lower).size() != letters.size()) continue;
    const std::u32string lowered = ime::utf8::decode(lower);
    if (!std::equal(letters.begin() + 1, letters.end(), lowered.begin() + 1)) continue;
    if (entries.contains(lower) || entries.contains(word) || known.contains(lower) || known.contains(word))
      continue;
    unknown[lower] += count;
  }
  std::erase_if(unknown, [&](const auto& entry) {
    return entry.second < kMinCorpusCount || mistyped(entry.first, entry.second);
  });
  return most_used(unknown, kMaxCorpusWords);
}

}  // namespace

ime::Status build_mn_cyrl(std::span<const std::filesystem::path> sources, const StagedFolder& folder) {
  IME_TRY_ASSIGN(dictionary, read_hunspell_dictionary(sources[0], sources[1]));
  const AffixFile& affixes = dictionary.affixes;
  const std::vector<DictionaryEntry>& entries = dictionary.entries;

  // A word stays offerable when any of its entries is.
  std::map<std::string, bool> offerable;
  std::size_t left_out = 0;
  for (const DictionaryEntry& entry : entries) {
    if (entry.has_flag(affixes.forbidden_word) || entry.has_flag(affixes.only_in_compound)) {
      ++left_out;
      continue;
    }
    offerable[entry.word] |= !entry.has_flag(affixes.no_suggest);
  }
  IME_TRY_ASSIGN(corpus, read_corpus(sources[3], CatalogueSide::kTranslations));
  const WordCounts counts = count_words(corpus, is_cyrillic_letter);
  const std::vector<std::string> forms = used_forms(counts, offerable, SuffixAnalyser(affixes, entries));
  const std::vector<std::string> unknown = unknown_words(counts, offerable, forms);
  std::vector<std::string> texts;
  texts.reserve(offerable.size() + forms.size() + unknown.size());
  std::unordered_set<std::string> offered_entries;
  std::string block_tsv;
  std::size_t blocked = 0;
  for (const auto& [word, offer] : offerable) {
    texts.push_back(word);
    if (offer) {
      offered_entries.insert(word);
    } else {
      block_tsv += word + "\tblock_word\n";
      ++blocked;
    }
  }
  texts.insert(texts.end(), forms.begin(), forms.end());
  texts.insert(texts.end(), unknown.begin(), unknown.end());
  std::sort(texts.begin(), texts.end());
  std::unordered_set<std::string> offered_by_rules = offered_entries;
  offered_by_rules.insert(forms.begin(), forms.end());
  std::unordered_set<std::string> offered = offered_by_rules;
  offered.insert(unknown.begin(), unknown.end());
  // What share of the text the weights never saw a typist finds offered.
  const auto coverage = [&](const std::unordered_set<std::string>& words) {
    return held_out_coverage(corpus, is_cyrillic_letter, [&](const std::string& word) {
      return words.contains(folded(word)) || words.contains(word);
    });
  };
  const HeldOutCoverage held = coverage(offered);
  const HeldOutCoverage held_by_rules = coverage(offered_by_rules);
  const HeldOutCoverage held_by_entries = coverage(offered_entries);
  const std::vector<std::uint64_t> used = counts_of_words(counts, texts, folded);
  std::vector<WordUse> uses;
  uses.reserve(texts.size());
  std::size_t counted = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    uses.push_back({texts[i], used[i], 0});
    counted += used[i] > 0;
  }
  UseWeights weights = weights_from_use(uses);
  const std::size_t word_count = weights.words.size();
  const std::unordered_set<std::string> lexicon(texts.begin(), texts.end());
  PairRows pairs = pair_rows(count_word_pairs(corpus, is_cyrillic_letter),
                             [&](const std::string& word) -> std::optional<std::string> {
                               std::string lower = folded(word);
                               if (lexicon.contains(lower)) return lower;
                               if (lexicon.contains(word)) return word;
                               return std::nullopt;
                             });
  const std::string pairs_text = pairs_note(pairs);
  IME_TRY(write_word_lexicon(folder, "mn_cyrl", std::move(weights.words), std::move(pairs.rows)));
  IME_TRY(folder.write_text("mn_cyrl_block.tsv", block_tsv));
  const SuffixTables suffixes = derive_suffix_tables("mn_cyrl", affixes, entries);
  if (auto written = folder.write_text("mn_cyrl_suffix_table.tsv", suffixes.table_tsv); !written)
    return written;
  if (auto written = folder.write_text("mn_cyrl_suffix_chain.tsv", suffixes.chain_tsv); !written)
    return written;

  SourceRecord record{
      "mn_cyrl",
      {{"hunspell-mn",
        "LaTeX Project Public License 1.3 or later (mn_MN.aff, mn_MN.dic)",
        {sources[0].string(), sources[1].string()}}},
      {content_line("mn_cyrl.imlx", std::to_string(word_count) + " words, " + pairs_text),
       content_line("mn_cyrl_block.tsv", std::to_string(blocked) + " block_word rows"),
       content_line("mn_cyrl_suffix_table.tsv", std::to_string(suffixes.suffix_count) + " suffixes"),
       content_line("mn_cyrl_suffix_chain.tsv", std::to_string(suffixes.chain_count) + " suffix pairs")},
      {"Words: the dictionary's " + std::to_string(entries.size()) +
           " entries as written (stems and whole words); repeated entries merged; " +
           std::to_string(left_out) + " entries marked forbidden or compound-only left out. Added: the " +
           std::to_string(forms.size()) +
           " inflected forms the corpus writes that the affix rules make of an entry with one suffix or two "
           "(the affix rules are not expanded beyond them; at most " +
           std::to_string(kMaxForms) +
           ", the most used first; in lower case when that is a form). Added "
           "then: the " +
           std::to_string(unknown.size()) +
           " words the corpus writes in the Mongolian alphabet that neither the entries nor those forms "
           "are, written at least " +
           std::to_string(kMinCorpusCount) +
           " times (fewer are as often typos) and not one letter away from a known word written " +
           std::to_string(kTypoRatio) +
           " times as often (a typo of it), in lower case (words with capitals further in left out), "
           "at most " +
           std::to_string(kMaxCorpusWords) +
           ", the most used first: postpositions the dictionary lacks (руу, рүү), loanwords, names; "
           "hunspell does not know them.",
       corpus_note(corpus, counts) + " Mongolian text: the translations of the message catalogues and the "
                                     "CLDR Mongolian data and annotations.",
       "Weights: how often the corpus uses the word (a word in capitals counts for its lower "
       "case when the lexicon has that, as most begin a sentence); " +
           std::to_string(counted) +
           " words have a count. Other inflected forms come from the suffix tables, after their stems. Equal "
           "counts go by length, the shorter word first; every word reaches 20, the count a stem needs to "
           "take suffixes.",
       "Held-out text: " + std::to_string(held.tokens) +
           " running words; the words offered (the block "
           "list's left out) hold " +
           held_share(held) + ", without the corpus's other words " + held_share(held_by_rules) +
           ", the dictionary's entries alone " + held_share(held_by_entries) + ".",
       pairs_record_note(),
       "Block list: words whose every entry carries the no-suggest flag are correct but never offered.",
       "Suffix table: each text a suffix rule appends to a whole stem, with its classes, its vowel-harmony "
       "class (the engine's own back and front vowel sets), its number of rules, as its count how many "
       "dictionary entries can take it directly or after one other suffix, and the rule's condition on the "
       "stem's end, so that the engine builds only forms the rules allow. A rule that strips letters and "
       "puts them back first appends the rest of its text; a rule that rewrites the stem's end is left out, "
       "as a whole stem followed by a suffix cannot spell it.",
       "Suffix chains: a rule's continuation classes name the suffixes that may follow the text it "
       "appends."}};
  IME_TRY(add_corpus_sources(corpus, record));
  note_malformed_rules(record, sources[0].string(), affixes.malformed_rules);
  IME_TRY(write_keymap(folder, "mn_cyrl", sources[2], false, record));
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
