#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/result.h"
#include "corpus_text.h"
#include "source_record.h"

namespace tolv::langdata {

// The text a language's weights are counted from: files of Debian packages
// (message catalogues, XML data, fortune files), listed by the build in a
// corpus list, one "package<TAB>file" line each.
struct CorpusFile {
  std::string package;
  std::filesystem::path path;
};

// The texts of the corpus in list order, each file's in file order. Every
// tenth text (the 10th, 20th, ...) is held out: the weights never count it,
// so that words taken from the held-out texts measure completion on text
// the weights have not seen.
struct Corpus {
  std::vector<CorpusFile> files;
  std::vector<std::string> texts;

  static bool held_out(std::size_t text_index) { return text_index % 10 == 9; }
};

ime::Result<std::vector<CorpusFile>> parse_corpus_list(std::string_view text);

// Reads the corpus list and every file it names.
ime::Result<Corpus> read_corpus(const std::filesystem::path& list, CatalogueSide side);

// How often each word occurs in the texts that are not held out. A word is a
// longest run of characters for which `is_word_char` holds, an apostrophe
// between two of them included (written '); a run right after "%" or "$" is
// a placeholder of a catalogue ("%s", "$ARG1") and not counted.
struct WordCounts {
  std::unordered_map<std::string, std::uint64_t> counts;
  std::uint64_t tokens = 0;  // words counted
  std::size_t texts_counted = 0;
  std::size_t texts_held_out = 0;
};
WordCounts count_words(const Corpus& corpus, bool (*is_word_char)(char32_t));

// How often each word follows another in the texts that are not held out,
// split as count_words splits them; a mark between two words (a comma, a
// full stop) parts them, white space does not.
using WordPairs = std::map<std::pair<std::string, std::string>, std::uint64_t>;
WordPairs count_word_pairs(const Corpus& corpus, bool (*is_word_char)(char32_t));

// How many running words the held-out texts have (split as count_words
// splits them), and how many of them `holds` takes: what share of text the
// weights never saw a lexicon covers.
struct HeldOutCoverage {
  std::uint64_t tokens = 0;
  std::uint64_t held = 0;
};
HeldOutCoverage held_out_coverage(const Corpus& corpus, bool (*is_word_char)(char32_t),
                                  const std::function<bool(const std::string&)>& holds);
// "8110 (81.8 %)": how many of the running words are held, and their share.
std::string held_share(const HeldOutCoverage& coverage);

// How often the corpus has each of `words` (sorted by bytes): a corpus word
// counts for its folded form (`fold`: the lower case, as most capitals begin
// a sentence) when that is one of them, else for itself when it is.
std::vector<std::uint64_t> counts_of_words(const WordCounts& counts, const std::vector<std::string>& words,
                                           std::string (*fold)(std::string_view));

// The words of `counts`, the most used first (equal counts in byte order),
// at most `at_most` of them: what a folder adds from its text, up to the
// size it states.
std::vector<std::string> most_used(const std::map<std::string, std::uint64_t>& counts, std::size_t at_most);

// Adds each package of the corpus to the record, with its licence and the
// files read; a package whose licence is not known here is refused, so that
// no folder is made from text of unrecorded terms.
ime::Status add_corpus_sources(const Corpus& corpus, SourceRecord& record);

// One note on what the corpus gave: texts counted and held out, words.
std::string corpus_note(const Corpus& corpus, const WordCounts& counts);

}  // namespace tolv::langdata
