#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "data/format/lexicon.h"
#include "data/translit/translit_table.h"
#include "engine/engine/flat_abbrev.h"
#include "engine/engine/flat_str_id_map.h"

namespace ime::engine {

// The two indexes derived from a language's sorted transliteration pairs
// besides the index itself. Both only read the lexicon and the pairs.

// Every code prefix of 1 to 4 characters -> its best 40 distinct words, by
// unigram value descending, then word id. Large tables are cut into segments
// at changes of the codes' first byte, each built on a scoped worker; the
// segments' sorted results concatenate into the sorted whole, the same for
// any split.
FlatStrIdMap build_translit_prefix(const format::Lexicon& lexicon, std::span<const translit::CodePair> pairs,
                                   const translit::BuildWorkers& workers);

// Traditional Mongolian ("mvf") only: abbreviation keys of the lexicon's
// multi-word phrases (among the first 400,000), one first code letter per
// word, at most 16 keys per phrase; each key keeps at most 20 distinct
// display texts, highest phrase value first. Keys come in no order.
std::vector<FlatAbbrev::Entry> build_translit_abbrev(const format::Lexicon& lexicon,
                                                     std::string_view word_separator,
                                                     std::span<const translit::CodePair> pairs,
                                                     const translit::BuildWorkers& workers);

}  // namespace ime::engine
