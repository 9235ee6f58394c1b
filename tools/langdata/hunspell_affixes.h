#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// How a dictionary writes the flags after a word's "/".
enum class FlagStyle { kSingleByte, kTwoCharacters, kCodePoint, kNumbers };

// One suffix rule: remove `strip` from the end of a word whose end matches
// `condition` ("." or letters and bracket classes), then append `add`; the
// result may take the suffixes of the `continuation` classes in turn.
struct SuffixRule {
  std::string strip;
  std::string add;
  std::vector<std::string> continuation;
  std::string condition;
};

// The parts of a hunspell affix file that word lists and suffix tables need:
// the flag style, the special flags and every suffix class by flag. Prefix
// classes, replacement and compound tables are read past.
struct AffixFile {
  FlagStyle flag_style = FlagStyle::kSingleByte;
  std::string need_affix;        // a word with this flag is no word on its own
  std::string forbidden_word;    // a word with this flag is not a word at all
  std::string no_suggest;        // a word with this flag is correct but never offered
  std::string only_in_compound;  // a word with this flag stands only inside compounds
  std::map<std::string, std::vector<SuffixRule>> suffix_classes;
  std::vector<std::size_t> malformed_rules;  // line numbers of rule lines skipped

  std::vector<std::string> split_flags(std::string_view flags) const;
};

// Reads an affix file's text. A suffix class whose header promises more rules
// than follow is refused with its line number; a rule line of the wrong form
// or class is skipped and its line number kept.
ime::Result<AffixFile> parse_affix_file(std::string_view text);

// Whether the end of `word` matches a rule condition: one position per plain
// character, "." for any character and "[...]" or "[^...]" for a class.
bool condition_matches(std::string_view condition, std::string_view word);

}  // namespace tolv::langdata
