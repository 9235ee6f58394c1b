#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "chinese/pinyin/syllable_table.h"
#include "data/translit/translit_index.h"

namespace ime::translit {

// "<lang>_translit.tsv": one word and its code per line, tab-separated (the
// word exactly as the lexicon stores it, then the code; further fields are
// ignored). No header, comments or escapes. Lines end at LF, a CR right before
// it is dropped; lines without a tab and words the lexicon lacks are skipped.
// For Chinese the code is the reading, syllables joined by apostrophes.

// One usable line: its code (a view into the table text) and its word id.
struct CodePair {
  std::string_view code;
  std::uint32_t word;
  friend auto operator<=>(const CodePair&, const CodePair&) = default;
};

// The id of a lexicon word, by exact bytes; none for other texts. Called from
// several workers at once.
using WordLookup = std::function<std::optional<std::uint32_t>(std::string_view)>;

struct ParsedTable {
  std::vector<CodePair> pairs;  // one per usable line, in file order
  std::size_t lines = 0;        // lines that are not empty
};

// Consecutive chunks of lines are parsed on scoped workers; a line repeating
// the previous line's word reuses its lookup.
ParsedTable parse_translit_table(std::string_view text, const WordLookup& word_id,
                                 const BuildWorkers& workers);

// Ascending by code bytes, then word id. Large tables are bucketed by the
// first code byte and the buckets sorted on scoped workers; equal pairs are
// identical, so the order never depends on the split.
void sort_code_pairs(std::vector<CodePair>& pairs, const BuildWorkers& workers);

// The index of sorted pairs; with a syllable table, the lexical prefix index
// over their readings as well.
TranslitIndex index_sorted_pairs(std::span<const CodePair> pairs, const pinyin::SyllableTable* table);

}  // namespace ime::translit
