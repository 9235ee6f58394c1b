#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "hunspell_affixes.h"

namespace tolv::langdata {

struct DictionaryEntry {
  std::string word;
  std::vector<std::string> flags;

  bool has_flag(std::string_view flag) const;
};

// Reads a hunspell dictionary: a count line, then one "word/flags" entry per
// line ("\/" is a slash inside the word; anything after white space is
// morphology and left out). Lines that open with "#", before the count or
// after it, are comments. An entry that is not UTF-8 is refused with its line number.
ime::Result<std::vector<DictionaryEntry>> parse_dictionary(std::string_view text, const AffixFile& affixes);

// An affix file and the dictionary that uses it.
struct HunspellDictionary {
  AffixFile affixes;
  std::vector<DictionaryEntry> entries;
};

// Reads both files; a failure names the file.
ime::Result<HunspellDictionary> read_hunspell_dictionary(const std::filesystem::path& affix_file,
                                                         const std::filesystem::path& dictionary_file);

// Every form the dictionary accepts for one entry, by suffixes alone: the
// word unless it needs an affix, the word with each rule of its suffix
// classes whose condition holds, and each of those once more with the rules
// of the rule's continuation classes (hunspell stacks two suffixes at most).
// Forms that need a further affix are left out.
std::vector<std::string> expand_suffixes(const DictionaryEntry& entry, const AffixFile& affixes);

// Tells whether a word is one of the forms `expand_suffixes` gives for some
// entry, by taking suffixes off the word instead of expanding every entry
// (hundreds of millions of forms for some dictionaries). A word the
// dictionary forbids is never one.
class SuffixAnalyser {
 public:
  SuffixAnalyser(const AffixFile& affixes, const std::vector<DictionaryEntry>& entries);

  bool accepts(std::string_view word) const;

 private:
  struct Applied {
    std::string_view flag;
    const SuffixRule* rule;
  };
  // Whether an entry `stem` carries `flag`.
  bool has_flag(std::string_view stem, std::string_view flag) const;
  // Whether `form` is `flag`'s stem with a rule of a class that lets `flag`
  // follow.
  bool follows_one_suffix(std::string_view form, std::string_view flag) const;
  // Calls `found` with the stem and rule of each rule whose text ends `form`
  // and whose condition the stem meets, until it returns true.
  template <class Found>
  bool each_stem(std::string_view form, Found found) const;

  const AffixFile& affixes_;
  std::unordered_map<std::string, std::vector<std::string>> flags_;  // of the usable entries, merged
  std::unordered_set<std::string> words_;                            // entries that stand alone
  std::unordered_set<std::string> forbidden_;
  std::unordered_map<std::string, std::vector<Applied>> rules_by_text_;
};

}  // namespace tolv::langdata
