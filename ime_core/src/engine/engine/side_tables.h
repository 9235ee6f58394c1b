#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/format/lexicon.h"
#include "engine/engine/flat_str_pairs_map.h"
#include "engine/engine/tsv_text.h"

namespace ime::engine {

// The block list, key map, merges and bigram side tables of a language,
// filled from "<lang>_block.tsv", "_keymap.tsv", "_merge.tsv",
// "_stem_bigram.tsv" and "_num_bigram.tsv". Each loader reads its file if it
// can; a missing or unreadable file changes nothing.
struct SideTables {
  LoadCount load_blocklist(const std::filesystem::path& path);
  LoadCount load_keymap(const std::filesystem::path& path);
  LoadCount load_merge(const std::filesystem::path& path);
  // Replaces the stem bigram table whenever the file is read.
  LoadCount load_stem_bigram(const std::filesystem::path& path);
  // Keeps lexicon words only.
  LoadCount load_num_bigram(const std::filesystem::path& path, const format::Lexicon& lexicon);

  // Whether the block list blocks `b` right after `a`.
  bool pair_blocked(std::string_view a, std::string_view b) const;

  std::unordered_set<std::string> block_words;
  std::unordered_set<std::string> block_entries;
  std::unordered_map<std::string, std::unordered_set<std::string>> block_word_pairs;
  std::unordered_map<std::string, std::unordered_set<std::string>> block_pairs;
  std::unordered_map<char32_t, std::vector<std::pair<char32_t, double>>> keymap;
  // The lowest weight of the key map (none while it is empty).
  std::optional<double> keymap_cheapest;
  std::unordered_map<std::string, std::string> merge_map;
  FlatStrPairsMap stem_bigram;
  std::vector<std::pair<std::string, std::uint64_t>> num_bigram;
  std::uint64_t num_bigram_total = 0;
};

}  // namespace ime::engine
