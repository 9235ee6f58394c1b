#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hunspell_affixes.h"
#include "hunspell_dictionary.h"

namespace tolv::langdata {

// The engine's suffix inventory and suffix chains, derived from a hunspell
// affix file instead of expanding it into every inflected form.
struct SuffixTables {
  std::string table_tsv;  // "<lang>_suffix_table.tsv"
  std::string chain_tsv;  // "<lang>_suffix_chain.tsv"
  std::size_t suffix_count = 0;
  std::size_t chain_count = 0;
};

// Each text a suffix rule appends to a whole stem, with the rule's condition
// on the stem's end, becomes one suffix-table row: the suffix, the classes
// that hold it, its harmony class (from the engine's own vowel sets for
// `lang`), the number of rules, as its count how many dictionary entries can
// take it, directly or after one other suffix, "1" (it completes) and the
// condition ("" for any stem). A rule that strips letters and puts them back
// first appends the rest of its text; one that rewrites the stem's end is
// left out. Each rule with continuation classes gives the chain rows
// "suffix, every suffix of those classes".
SuffixTables derive_suffix_tables(std::string_view lang, const AffixFile& affixes,
                                  const std::vector<DictionaryEntry>& entries);

}  // namespace tolv::langdata
