#pragma once

#include <cstdint>
#include <optional>

#include "base/sha256.h"
#include "data/format/lexicon.h"

namespace ime::aux_cache {

// The fingerprints a cache file carries: 64-bit FNV-1a over what its content
// was derived from. They cover the lexicon's language code, checksum, counts,
// unigram total and (version 5) probability scale and source identity, and
// the fixed limits of the index builders, never the text tables: a cache
// stays valid while the lexicon stays the same.

// "<lang>_core.aux": the main derived indexes.
std::uint64_t core_fingerprint(const format::Lexicon& lexicon);

// "<lang>_translit.aux": the transliteration index; a Chinese language adds
// the identity of the syllable mapping its lexical prefix index was built on.
std::uint64_t translit_fingerprint(const format::Lexicon& lexicon,
                                   const std::optional<Sha256Digest>& syllable_mapping_identity);

// "<lang>_lattice.aux": the Chinese tables of a probability lexicon, whose
// source identity covers the text tables they were read from; the syllable
// table's edition tells a table of another build of its indexes.
std::uint64_t lattice_fingerprint(const format::Lexicon& lexicon);

}  // namespace ime::aux_cache
