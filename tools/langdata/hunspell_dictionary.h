#pragma once

#include <filesystem>
#include <string>
#include <string_view>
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

}  // namespace tolv::langdata
