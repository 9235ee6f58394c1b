/*
 * Reads the listed files into one sequence of texts and derives from it word counts, word pairs,
 * held-out coverage and the source notes of a folder. The counting functions share each_word, so
 * they agree on what a word is, and Corpus::held_out, so counted and measured texts never overlap.
 * That split goes by a text's index in the whole corpus, which makes the order of the list and of
 * the texts in a file part of the result. counts_of_words then maps the raw counts onto a
 * lexicon's own spellings.
 */
#include "corpus.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "chinese/zh_lattice/text_table_load.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace tolv::langdata {
namespace {

// The licences of the packages whose text the corpora read, as the general
// part of their copyright files gives them.
struct CorpusLicence {
  std::string_view package;
  std::string_view licence;
};
// Rows are matched by the exact package name, so "fortunes" does not cover "fortunes-min". A
// package new to a corpus list needs its own row before add_corpus_sources accepts it.
constexpr CorpusLicence kCorpusLicences[] = {
    {"libreoffice-l10n-en-gb", "MPL-2.0"},
    {"libreoffice-l10n-kk", "MPL-2.0"},
    {"libreoffice-l10n-mn", "MPL-2.0"},
    {"libreoffice-l10n-ug", "MPL-2.0"},
    {"libgtk-3-common", "LGPL-2+ and LGPL-2.1+ and Expat"},
    {"libgtk2.0-common", "LGPL-2+"},
    {"libglib2.0-data", "LGPL-2+ and LGPL-2.1+ and further permissive terms (see its copyright file)"},
    {"libgdk-pixbuf2.0-common", "LGPL-2+ and LGPL-2.1+ and CC0-1.0"},
    {"gsettings-desktop-schemas", "LGPL-2.1+"},
    {"at-spi2-common", "LGPL-2+"},
    {"gcr", "LGPL-2.1+"},
    {"gnome-keyring", "GPL-2+"},
    {"ibus-data", "LGPL-2.1+"},
    {"iso-codes", "LGPL-2.1+"},
    {"login", "BSD-3-clause"},
    {"pulseaudio", "LGPL-2.1+"},
    {"shared-mime-info", "GPL-2+"},
    {"libpam-runtime", "BSD-3-clause or GPL"},
    {"unicode-cldr-core", "Unicode-DFS-2016"},
    {"fortunes", "BSD-3-clause (see its copyright file for single fortune files)"},
    {"fortunes-min", "BSD-3-clause (see its copyright file for single fortune files)"},
};

}  // namespace

ime::Result<std::vector<CorpusFile>> parse_corpus_list(std::string_view text) {
  std::vector<CorpusFile> files;
  std::size_t number = 0;
  for (const std::string_view line : ime::zh_lattice::table_lines(text)) {
    // Counts the lines that table_lines yields, starting at 1, for the error message.
    ++number;
    const std::size_t tab = line.find('\t');
    // Exactly one tab is allowed, with text on both sides. The npos test has to come before the
    // second find, because npos + 1 wraps to 0 and would search from the start of the line.
    if (tab == 0 || tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos ||
        tab + 1 == line.size())
      return ime::fail("corpus list line " + std::to_string(number) + " is not \"package<TAB>file\"");
    files.push_back({std::string(line.substr(0, tab)), std::filesystem::path(line.substr(tab + 1))});
  }
  if (files.empty()) return ime::fail("the corpus list names no file");
  return files;
}

ime::Result<Corpus> read_corpus(const std::filesystem::path& list, CatalogueSide side) {
  IME_TRY_ASSIGN(text, ime::zh_lattice::read_table_text(list));
  auto files = parse_corpus_list(text);
  if (!files) return ime::fail(list.string() + ": " + files.error().message);
  Corpus corpus{std::move(files).value(), {}};
  for (const CorpusFile& file : corpus.files) {
    IME_TRY_ASSIGN(texts, read_corpus_texts(file.path, side));
    // Appending in list order fixes the index of each text. Adding a file in the middle of the
    // list shifts the later ones and so changes which of them are held out.
    for (std::string& one : texts) corpus.texts.push_back(std::move(one));
  }
  return corpus;
}

namespace {

// Calls `found` with each word of the text and whether it follows the word
// before it with nothing but white space between them.
template <class Found>
void each_word(const std::string& text, bool (*is_word_char)(char32_t), Found found) {
  std::string word;
  char32_t before = 0;  // the character before the word
  char32_t previous = 0;
  bool spaced = false;   // since the last word, nothing but white space
  bool adjoins = false;  // the word being read follows the last one so
  // Ends the word being read, if there is one. A word after "%" or "$" is dropped and also breaks
  // adjacency, so in "copy %s files" the words "copy" and "files" form no pair. With no word open
  // nothing changes, so several spaces in a row still let two words adjoin.
  const auto end_word = [&] {
    if (!word.empty() && before != U'%' && before != U'$') {
      found(word, adjoins);
      spaced = true;
    } else if (!word.empty()) {
      spaced = false;
    }
    word.clear();
  };
  std::size_t offset = 0;
  while (offset < text.size()) {
    const char32_t c = ime::utf8::next(text, offset);
    if (is_word_char(c)) {
      if (word.empty()) {
        // Both values are fixed at the first character of the word, since `previous` and `spaced`
        // go on to describe later text.
        before = previous;
        adjoins = spaced;
      }
      ime::utf8::append(word, c);
    } else if ((c == U'\'' || c == U'\u2019') && !word.empty() && offset < text.size()) {
      // An apostrophe between letters belongs to the word ("don't").
      std::size_t peek = offset;
      // Looks ahead on a copy of the offset, so the main loop still reads that letter itself. Both
      // apostrophe forms are stored as ', which makes the two spellings of "don't" one word. In
      // "dogs' tails" the apostrophe ends the word and parts the two.
      if (is_word_char(ime::utf8::next(text, peek))) {
        word += '\'';
      } else {
        end_word();
        spaced = false;
      }
    } else {
      end_word();
      // Has to follow end_word, which sets `spaced` to true. In "red cat, dog" the space leaves it
      // true, so "cat" adjoins "red"; the comma clears it, and the space after the comma does not
      // restore it.
      if (!ime::is_white_space(c)) spaced = false;
    }
    previous = c;
  }
  end_word();
}

}  // namespace

WordCounts count_words(const Corpus& corpus, bool (*is_word_char)(char32_t)) {
  WordCounts result;
  for (std::size_t i = 0; i < corpus.texts.size(); ++i) {
    if (Corpus::held_out(i)) {
      ++result.texts_held_out;
      continue;
    }
    ++result.texts_counted;
    each_word(corpus.texts[i], is_word_char, [&](const std::string& word, bool) {
      ++result.counts[word];
      ++result.tokens;
    });
  }
  return result;
}

HeldOutCoverage held_out_coverage(const Corpus& corpus, bool (*is_word_char)(char32_t),
                                  const std::function<bool(const std::string&)>& holds) {
  HeldOutCoverage coverage;
  for (std::size_t i = 0; i < corpus.texts.size(); ++i) {
    if (!Corpus::held_out(i)) continue;
    each_word(corpus.texts[i], is_word_char, [&](const std::string& word, bool) {
      ++coverage.tokens;
      // Counts running words, not distinct ones: a word that occurs five times weighs five times
      // in both totals.
      coverage.held += holds(word);
    });
  }
  return coverage;
}

WordPairs count_word_pairs(const Corpus& corpus, bool (*is_word_char)(char32_t)) {
  WordPairs pairs;
  for (std::size_t i = 0; i < corpus.texts.size(); ++i) {
    if (Corpus::held_out(i)) continue;
    std::string last;
    each_word(corpus.texts[i], is_word_char, [&](const std::string& word, bool adjoins) {
      // `adjoins` is false for the first word of a text and after a dropped placeholder, so `last`
      // is the true neighbour whenever it is used, and no pair spans two texts.
      if (adjoins) ++pairs[{last, word}];
      last = word;
    });
  }
  return pairs;
}

std::string held_share(const HeldOutCoverage& coverage) {
  // With no held-out words the share is given as 0.0 instead of dividing by zero. 3 held of 8
  // gives "3 (37.5 %)".
  const double share = coverage.tokens == 0 ? 0.0
                                            : 100.0 * static_cast<double>(coverage.held) /
                                                  static_cast<double>(coverage.tokens);
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.1f", share);
  return std::to_string(coverage.held) + " (" + percent + " %)";
}

// The result runs parallel to `words`, which must be sorted because the lookup is a binary search.
// If the corpus has "The" 5 times and "the" 20 times, a list with "the" gets 25 there. Where the
// list holds both "Polish" and "polish", a lower-casing `fold` sends both counts to "polish".
// Corpus words found in neither form are left out.
std::vector<std::uint64_t> counts_of_words(const WordCounts& counts, const std::vector<std::string>& words,
                                           std::string (*fold)(std::string_view)) {
  std::vector<std::uint64_t> result(words.size(), 0);
  const auto index_of = [&](const std::string& text) -> std::optional<std::size_t> {
    const auto it = std::lower_bound(words.begin(), words.end(), text);
    if (it == words.end() || *it != text) return std::nullopt;
    return static_cast<std::size_t>(it - words.begin());
  };
  for (const auto& [text, count] : counts.counts) {
    auto index = index_of(fold(text));
    if (!index) index = index_of(text);
    if (index) result[*index] += count;
  }
  return result;
}

std::vector<std::string> most_used(const std::map<std::string, std::uint64_t>& counts, std::size_t at_most) {
  std::vector<std::pair<std::string, std::uint64_t>> ranked(counts.begin(), counts.end());
  // The map gives its keys in byte order and a stable sort keeps that order for equal counts: a 3,
  // b 3, c 5 cut to two gives c, a.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (ranked.size() > at_most) ranked.resize(at_most);
  std::vector<std::string> words;
  words.reserve(ranked.size());
  for (auto& [word, count] : ranked) words.push_back(std::move(word));
  return words;
}

ime::Status add_corpus_sources(const Corpus& corpus, SourceRecord& record) {
  // Gathered here first, so a package with no known licence fails the call before the record is
  // touched. Files of one package share an entry even when they are apart in the list.
  std::vector<SourcePackage> packages;
  for (const CorpusFile& file : corpus.files) {
    auto it = std::find_if(packages.begin(), packages.end(),
                           [&](const SourcePackage& package) { return package.name == file.package; });
    if (it == packages.end()) {
      const auto known =
          std::find_if(std::begin(kCorpusLicences), std::end(kCorpusLicences),
                       [&](const CorpusLicence& entry) { return entry.package == file.package; });
      if (known == std::end(kCorpusLicences))
        return ime::fail("no licence is recorded for the corpus package " + file.package);
      packages.push_back({file.package, std::string(known->licence), {}});
      // push_back may move the elements, so the iterator is taken anew.
      it = packages.end() - 1;
    }
    it->files.push_back(file.path.string());
  }
  for (SourcePackage& package : packages) record.packages.push_back(std::move(package));
  return {};
}

// The wording "every tenth text" is fixed here and has to change together with Corpus::held_out.
std::string corpus_note(const Corpus& corpus, const WordCounts& counts) {
  return "Corpus: " + std::to_string(corpus.files.size()) + " files, " + std::to_string(corpus.texts.size()) +
         " texts (a catalogue's messages, an XML file's element texts, a fortune file's sayings); every "
         "tenth text held out for measuring, so the " +
         std::to_string(counts.texts_counted) + " others gave " + std::to_string(counts.tokens) + " words, " +
         std::to_string(counts.counts.size()) + " distinct.";
}

}  // namespace tolv::langdata
