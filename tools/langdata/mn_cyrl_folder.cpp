// "mn_cyrl" from the hunspell Mongolian dictionary: its entries, not the
// forms its affix rules generate (hundreds of millions); inflection goes to
// the suffix tables instead. Weights count the Mongolian text in Debian.

#include <map>

#include "corpus.h"
#include "data/query_norm/normalize_query.h"

#include "hunspell_affixes.h"
#include "hunspell_dictionary.h"
#include "language_builders.h"
#include "language_output.h"
#include "script_letters.h"
#include "suffix_tables.h"
#include "word_weights.h"

namespace tolv::langdata {
namespace {

// The lower case the engine folds a typed word to.
std::string folded(std::string_view word) { return ime::query_norm::normalize_query("mn_cyrl", word); }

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
  std::vector<std::string> texts;
  texts.reserve(offerable.size());
  std::string block_tsv;
  std::size_t blocked = 0;
  for (const auto& [word, offer] : offerable) {
    texts.push_back(word);
    if (!offer) {
      block_tsv += word + "\tblock_word\n";
      ++blocked;
    }
  }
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
  IME_TRY(write_word_lexicon(folder, "mn_cyrl", std::move(weights.words)));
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
      {content_line("mn_cyrl.imlx", std::to_string(word_count) + " words, no n-grams"),
       content_line("mn_cyrl_block.tsv", std::to_string(blocked) + " block_word rows"),
       content_line("mn_cyrl_suffix_table.tsv", std::to_string(suffixes.suffix_count) + " suffixes"),
       content_line("mn_cyrl_suffix_chain.tsv", std::to_string(suffixes.chain_count) + " suffix pairs")},
      {"Words: the dictionary's " + std::to_string(entries.size()) +
           " entries as written (stems and whole words), without expanding the affix rules; repeated entries "
           "merged; " +
           std::to_string(left_out) + " entries marked forbidden or compound-only left out.",
       corpus_note(corpus, counts) + " Mongolian text: the translations of the message catalogues and the "
                                     "CLDR Mongolian data and annotations.",
       "Weights: how often the corpus uses the entry (a word in capitals counts for its lower "
       "case when the dictionary has that, as most begin a sentence); " +
           std::to_string(counted) +
           " entries have a count. The lexicon holds stems and whole words only (inflected forms come from "
           "the suffix tables, after their stems). Equal counts go by length, the shorter word first; every "
           "word reaches 20, the count a stem needs to take suffixes.",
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
