#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "data/aux_cache/aux_file.h"
#include "data/aux_cache/records.h"

namespace ime::aux_cache {

// The transliteration cache ("<lang>_translit.aux"): SVAX, version 3, 15
// sections.
inline constexpr std::uint32_t kTranslitMagic = magic_of("SVAX");
inline constexpr std::uint32_t kTranslitVersion = 3;
inline constexpr std::size_t kTranslitSections = 15;

// Section indexes of the transliteration cache.
enum TranslitSection : std::size_t {
  kCodes = 0,              // string: transliteration codes, non-decreasing
  kCodeEntries = 1,        // pair: (code start, word id)
  kPrefixKeys = 2,         // string
  kPrefixPairs = 3,        // pair: (key start, value start)
  kPrefixIds = 4,          // u32 word ids
  kAbbrevKeys = 5,         // string
  kAbbrevPairs = 6,        // pair: (key start, value start)
  kAbbrevValues = 7,       // triple: (text offset, text length, value)
  kAbbrevTexts = 8,        // string: each distinct value text once
  kPrefixIndexBlocks = 9,  // six raw blocks of the lexical prefix index, 9 to 14
};

// What the transliteration cache stores; views of the caller's arrays, read
// only during `save`. The abbreviation value texts are already pooled.
struct TranslitAuxContent {
  std::string_view codes;
  std::span<const Pair> code_entries;
  KeyedU32Group prefix_map;
  std::string_view abbrev_keys;
  std::span<const Pair> abbrev_pairs;
  std::span<const Triple> abbrev_values;
  std::string_view abbrev_texts;
  std::array<std::span<const std::uint8_t>, 6> prefix_index_blocks;
};

// True when the file was written.
bool save(const std::filesystem::path& path, std::uint64_t fingerprint, const TranslitAuxContent& content);

// The cache at `path` when it matches the fingerprint and passes every
// structure check against a lexicon of `word_count` words. The prefix-index
// blocks are checked by the index itself when installed.
OpenedMap open(const std::filesystem::path& path, std::uint64_t fingerprint, std::uint32_t word_count);

}  // namespace ime::aux_cache
