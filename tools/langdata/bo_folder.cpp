// "bo" from the hunspell Tibetan dictionary, which describes syllables: its
// stems with their suffix rules spell every syllable it accepts.

#include <set>

#include "hunspell_affixes.h"
#include "hunspell_dictionary.h"
#include "language_builders.h"
#include "language_output.h"
#include "word_weights.h"

namespace tolv::langdata {

ime::Status build_bo(std::span<const std::filesystem::path> sources, const StagedFolder& folder) {
  IME_TRY_ASSIGN(dictionary, read_hunspell_dictionary(sources[0], sources[1]));
  const AffixFile& affixes = dictionary.affixes;
  const std::vector<DictionaryEntry>& entries = dictionary.entries;

  std::set<std::string> syllables;
  for (const DictionaryEntry& entry : entries)
    for (std::string& form : expand_suffixes(entry, affixes)) syllables.insert(std::move(form));
  std::vector<tools::WordValue> words;
  words.reserve(syllables.size());
  for (const std::string& syllable : syllables) words.push_back({syllable, length_weight(syllable)});
  const std::size_t word_count = words.size();
  IME_TRY(write_word_lexicon(folder, "bo", std::move(words)));

  SourceRecord record{
      "bo",
      {{"hunspell-bo", "CC0 1.0", {sources[0].string(), sources[1].string()}}},
      {content_line("bo.imlx", std::to_string(word_count) + " syllables, no n-grams")},
      {"Words: the lexicon holds syllables, not words: every syllable the dictionary accepts, spelled out "
       "from "
       "its " +
           std::to_string(entries.size()) +
           " stems (prefix, head, root, subscript, vowel) with its suffix rules (final and post-final "
           "consonants, the particles that join a syllable), without the tsheg. It has no multi-syllable "
           "word, "
           "so the engine's word separator never occurs inside an entry.",
       "Weights: the dictionary has no frequencies and Debian packages no Tibetan word counts, so "
       "weights follow a heuristic: a shorter syllable counts more than a longer one (a bare stem before "
       "the same stem with a suffix or a joined particle): 20 for 12 characters and more, doubled for "
       "each character less."}};
  note_malformed_rules(record, sources[0].string(), affixes.malformed_rules);
  IME_TRY(write_keymap(folder, "bo", sources[2], false, record));
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
