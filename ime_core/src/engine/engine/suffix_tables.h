#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/format/lexicon.h"
#include "engine/engine/tsv_text.h"

namespace ime::engine {

// Vowel-harmony class of a suffix: the letters of `stem_harmony_class`.
enum class Harmony : std::uint8_t { kBack = 'a', kFront = 'b', kNone = 'n' };

struct SuffixEntry {
  std::string text;
  Harmony harmony = Harmony::kNone;
  std::uint64_t count = 0;
  // What the end of a stem must be for the suffix to follow it, in the
  // affix-rule notation ("." any character, "[...]" one of, "[^...]" none
  // of); empty for every stem.
  std::string condition = {};
  friend bool operator==(const SuffixEntry&, const SuffixEntry&) = default;
};

// Whether the stem's end meets an affix-rule condition. A condition that
// does not parse is met by no stem.
bool stem_meets(std::string_view condition, std::string_view stem);

struct SuffixInfo {
  Harmony harmony = Harmony::kNone;
  std::uint64_t count = 0;
};

// The suffix tables of a language, filled from "<lang>_suffix_raw.tsv",
// "_suffix_table.tsv", "_suffix_code.tsv" and "_suffix_chain.tsv". Each
// loader reads its file if it can; a missing or unreadable file changes
// nothing.
struct SuffixTables {
  LoadCount load_suffix_raw(const std::filesystem::path& path, const format::Lexicon& lexicon);
  // Replaces the frequency order, the map and the completion list.
  LoadCount load_suffix_table(const std::filesystem::path& path);
  // Needs the suffix map; codes name known suffixes only.
  LoadCount load_suffix_translit(const std::filesystem::path& path);
  // Needs the suffix map; both ends of a chain are known suffixes.
  LoadCount load_suffix_chain(const std::filesystem::path& path);

  // The suffixes whose code begins with `code`: at most 64, sorted, distinct.
  std::vector<std::string> suffix_code_bucket(std::string_view code) const;

  std::unordered_map<std::uint32_t, std::uint32_t> suffix_raw;
  std::vector<SuffixEntry> suffix_entries;
  std::uint64_t suffix_total = 0;
  std::unordered_map<std::string, SuffixInfo> suffix_map;
  std::vector<std::string> suffix_completions;
  std::vector<std::pair<std::string, std::string>> suffix_codes;  // (code, suffix)
  std::unordered_map<std::string, std::vector<SuffixEntry>> suffix_chains;
  // Indexes of `suffix_entries` in the byte order of their texts, to find the
  // suffixes that begin with a text.
  std::vector<std::uint32_t> entries_by_text;
  // The longest suffix text, in characters.
  std::size_t longest_suffix = 0;
};

}  // namespace ime::engine
