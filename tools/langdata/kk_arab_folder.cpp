// "kk_arab" from the Kazakh words of hunspell-kk and tesseract-ocr-kaz and
// the Kazakh text in Debian, all in Cyrillic, written in the Arabic script.

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "corpus.h"
#include "hunspell_dictionary.h"
#include "kazakh_arabic.h"
#include "language_builders.h"
#include "language_output.h"
#include "script_letters.h"
#include "tesseract_words.h"
#include "text/lower_case.h"
#include "text/utf8.h"
#include "word_pairs.h"
#include "word_weights.h"

namespace tolv::langdata {
namespace {

// At most this many spellings join the lists from the corpus, the most used
// first.
constexpr std::size_t kMaxCorpusWords = 30000;

// A word in lower case, or as a name or the first word of a sentence with
// one capital first; capitals elsewhere (abbreviations, words in capitals,
// joined words) are no word to offer.
bool has_word_case(std::string_view word) {
  // Decoded first, since the capital test works on code points and a Cyrillic letter takes two
  // bytes in UTF-8.
  const std::u32string letters = ime::utf8::decode(word);
  // The first letter is skipped, and the size test keeps an empty word from stepping past its end.
  // "Қазақ" passes; "ҚР" fails at its second letter.
  return std::none_of(letters.begin() + (letters.empty() ? 0 : 1), letters.end(), is_kazakh_capital);
}

}  // namespace

// Expects at least five sources, in this order: affix rules, dictionary, tesseract word list,
// keyboard layout, corpus. The size of the span is not checked here, so the caller must keep to
// it. The lexicon is built in one map keyed by Arabic spelling: the lists fill it with zero
// counts, the corpus adds its counts, and the most used spellings still lacking join last.
ime::Status build_kk_arab(std::span<const std::filesystem::path> sources, const StagedFolder& folder) {
  IME_TRY_ASSIGN(dictionary, read_hunspell_dictionary(sources[0], sources[1]));
  IME_TRY_ASSIGN(listed, read_tesseract_words(sources[2]));
  IME_TRY_ASSIGN(corpus, read_corpus(sources[4], CatalogueSide::kTranslations));
  const WordCounts counts = count_words(corpus, is_cyrillic_letter);

  // Each Arabic spelling with what its Cyrillic words count.
  std::map<std::string, std::uint64_t> spelled;
  // Counts refused list entries, not distinct words; corpus words that have no spelling are passed
  // over without being counted.
  std::size_t refused = 0;
  const auto spelling = [](std::string_view cyrillic) -> std::optional<std::string> {
    if (!has_word_case(cyrillic)) return std::nullopt;
    return kazakh_arabic_from_cyrillic(cyrillic);
  };
  const auto add_listed = [&](std::string_view cyrillic) {
    const auto arabic = spelling(cyrillic);
    // A zero count keeps a listed word that the corpus does not use. A spelling already there is
    // left as it is, so "әке" and "аке", which both give ا ك ە, take one place.
    if (arabic) spelled.emplace(*arabic, 0);
    refused += !arabic;
  };
  for (const DictionaryEntry& entry : dictionary.entries) add_listed(entry.word);
  for (const std::string& word : listed) add_listed(word);
  // Taken before the corpus adds spellings; the source record later subtracts it from the final
  // word count.
  const std::size_t from_lists = spelled.size();
  // The text's words the lists lack are its inflected forms for the most
  // part: the dictionary gives stems one suffix at most, while Kazakh stacks
  // them (қолданбаларында).
  const SuffixAnalyser analyser(dictionary.affixes, dictionary.entries);
  // Kept apart from the listed spellings so that the counts of words sharing a spelling are summed
  // before the most used are picked.
  std::map<std::string, std::uint64_t> unlisted;
  // Serves the figure in the source record and has no say in which spellings are taken. One
  // accepted Cyrillic word is enough to put its spelling here.
  std::set<std::string> affix_forms;
  for (const auto& [word, count] : counts.counts) {
    const auto arabic = spelling(word);
    if (!arabic) continue;
    // The map gains no keys in this loop, so whether a word counts as listed does not depend on
    // the order of the words.
    if (const auto found = spelled.find(*arabic); found != spelled.end()) {
      found->second += count;
      continue;
    }
    unlisted[*arabic] += count;
    if (analyser.accepts(ime::lower_case(word))) affix_forms.insert(*arabic);
  }
  const auto held_by = [&](const auto& spellings) {
    return held_out_coverage(corpus, is_cyrillic_letter, [&](const std::string& word) {
      // Converts without the case test used for the lexicon, so running text in capitals, such as
      // "ҚАЗАҚ", counts as held when the spelling of "қазақ" is there.
      const auto arabic = kazakh_arabic_from_cyrillic(word);
      return arabic && spellings.contains(*arabic);
    });
  };
  // Must be measured before the loop below, which adds the corpus words to the same map; the
  // record sets this share against the one measured after it.
  const HeldOutCoverage held_by_lists = held_by(spelled);
  std::size_t affix_added = 0;
  for (std::string& arabic : most_used(unlisted, kMaxCorpusWords)) {
    affix_added += affix_forms.contains(arabic);
    // Read before the next line moves the string away, as the lookup needs it whole. The insertion
    // there finds no equal key, because spellings already in the map were kept out of the unlisted
    // ones.
    const std::uint64_t count = unlisted[arabic];
    spelled.emplace(std::move(arabic), count);
  }
  const HeldOutCoverage held = held_by(spelled);

  std::vector<WordUse> uses;
  uses.reserve(spelled.size());
  std::size_t counted = 0;
  for (const auto& [arabic, count] : spelled) {
    uses.push_back({arabic, count, 0});
    // Adds one for a spelling the corpus uses; listed words it does not use stay at zero and are
    // left out of this figure.
    counted += count > 0;
  }
  UseWeights weights = weights_from_use(uses);
  // Taken now because the words are moved into the lexicon writer below, while the record still
  // needs their number.
  const std::size_t word_count = weights.words.size();
  PairRows pairs = pair_rows(count_word_pairs(corpus, is_cyrillic_letter),
                             [&](const std::string& cyrillic) -> std::optional<std::string> {
                               auto arabic = spelling(cyrillic);
                               // Tested against the map with the corpus additions in it, so a pair
                               // may join words from either origin. A word that was refused or
                               // fell outside the corpus limit has no spelling to give here.
                               if (!arabic || !spelled.contains(*arabic)) return std::nullopt;
                               return arabic;
                             });
  // The note is made while the rows are still in place; the next call moves them out.
  const std::string pairs_text = pairs_note(pairs);
  IME_TRY(write_word_lexicon(folder, "kk_arab", std::move(weights.words), std::move(pairs.rows)));

  SourceRecord record{
      "kk_arab",
      {{"hunspell-kk",
        "GPL-2+ or LGPL-2.1+ or MPL-1.1+ (kk_KZ.aff, kk_KZ.dic)",
        {sources[0].string(), sources[1].string()}},
       {"tesseract-ocr-kaz", "Apache-2.0", {sources[2].string()}}},
      {content_line("kk_arab.imlx", std::to_string(word_count) + " words, " + pairs_text)},
      {"Words: Kazakh in Cyrillic from the dictionary's " + std::to_string(dictionary.entries.size()) +
           " entries (as written, its affix rules not expanded) and the tesseract model's word list "
           "(unpacked "
           "with combine_tessdata -u, listed with dawg2wordlist, " +
           std::to_string(listed.size()) +
           " words), written in the Arabic script of the Kazakhs of China: a fixed letter for each Cyrillic "
           "letter (ә ө ү і share ا و ۇ ى with а о ұ ы; и, й ي; у ۋ; ю, я, ё ي before ۋ, ا, و; ц تس, щ شش; "
           "the soft and hard signs dropped), and ٴ first in a word with ә, ө, ү or і but none of ە, ك, گ, "
           "which mark a front-vowel word by themselves. Lower-case words and words with one capital first "
           "are taken; " +
           std::to_string(refused) +
           " entries with capitals further in (abbreviations, words in capitals) or with characters outside "
           "the Kazakh alphabet (other Cyrillic alphabets, digits, hyphens, dots) left out. Cyrillic words "
           "of one spelling merge; " +
           std::to_string(from_lists) + " spellings from the lists, " +
           std::to_string(word_count - from_lists) +
           " more from the corpus: the words it writes that the lists lack, inflected forms for the most "
           "part (at most " +
           std::to_string(kMaxCorpusWords) + ", the most used first). " + std::to_string(affix_added) +
           " of them are a form the affix rules make of an entry; the rules add one suffix, while the text "
           "stacks them (қолданбаларында), so the others are taken too.",
       corpus_note(corpus, counts) + " Kazakh text: the translations of the message catalogues and the CLDR "
                                     "Kazakh data and annotations.",
       "Weights: how often the corpus uses the word, the counts of the Cyrillic words of one spelling "
       "added; " +
           std::to_string(counted) +
           " spellings have a count. Equal counts go by length, the shorter word first. Every word reaches "
           "20.",
       "Held-out text: " + std::to_string(held.tokens) + " running words; the lexicon holds " +
           held_share(held) + " (in the Arabic script), the lists alone " + held_share(held_by_lists) + ".",
       pairs_record_note() + " A pair's words are the Arabic spellings of the Cyrillic ones.",
       "Block list: none; the dictionary marks no word as never to suggest."}};
  // This call and the next are both handed the record, so it is written to the folder last.
  IME_TRY(add_corpus_sources(corpus, record));
  IME_TRY(write_keymap(folder, "kk_arab", sources[3], false, record));
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
