#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "chinese/zh_lattice/zh_assets.h"
#include "data/format/lexicon.h"
#include "engine/engine/flat_abbrev.h"
#include "engine/engine/flat_str_id_map.h"
#include "engine/engine/flat_str_pairs_map.h"
#include "engine/engine/fvs_view.h"
#include "engine/engine/record_view.h"

namespace ime::engine {

// Vowel-harmony class of a suffix: the letters of `stem_harmony_class`.
enum class Harmony : std::uint8_t { kBack = 'a', kFront = 'b', kNone = 'n' };

struct SuffixEntry {
  std::string text;
  Harmony harmony = Harmony::kNone;
  std::uint64_t count = 0;
  friend bool operator==(const SuffixEntry&, const SuffixEntry&) = default;
};

struct SuffixInfo {
  Harmony harmony = Harmony::kNone;
  std::uint64_t count = 0;
};

// (gender byte, coda byte) -> (suffix text, relative frequency), most
// frequent first.
using SuffixFallback = std::unordered_map<std::uint16_t, std::vector<std::pair<std::string, double>>>;
inline std::uint16_t suffix_fallback_key(char gender, char coda) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(gender) << 8 | static_cast<std::uint8_t>(coda));
}

// Stand-in for the transliteration index until its loader exists: only the
// number of its entries is read here (the suffix-code table needs codes).
struct TranslitIndex {
  std::size_t entry_count = 0;
};

// The read-only data of one language, shared by every view of it. Filled
// while one view holds the only reference; never changed once shared.
struct EngineAssets {
  explicit EngineAssets(format::Lexicon lex) : lexicon(std::move(lex)) {}

  format::Lexicon lexicon;
  std::string word_separator;
  std::optional<zh_lattice::ZhAssets> zh;
  TranslitIndex translit;

  // Suffix tables.
  std::unordered_map<std::uint32_t, std::uint32_t> suffix_raw;
  std::vector<SuffixEntry> suffix_entries;
  std::uint64_t suffix_total = 0;
  std::unordered_map<std::string, SuffixInfo> suffix_map;
  std::vector<std::string> suffix_completions;
  std::vector<std::pair<std::string, std::string>> suffix_codes;  // (code, suffix)
  std::unordered_map<std::string, std::vector<SuffixEntry>> suffix_chains;

  // Phrase whitelist.
  std::unordered_set<std::string> phrase_wl_keys;
  std::unordered_set<std::string> phrase_wl_forms;
  std::vector<std::string> phrase_wl_heads;

  // Block list, key map, merges and bigram side tables.
  std::unordered_set<std::string> block_words;
  std::unordered_set<std::string> block_entries;
  std::unordered_map<std::string, std::unordered_set<std::string>> block_word_pairs;
  std::unordered_map<std::string, std::unordered_set<std::string>> block_pairs;
  std::unordered_map<char32_t, std::vector<std::pair<char32_t, double>>> keymap;
  std::unordered_map<std::string, std::string> merge_map;
  FlatStrPairsMap stem_bigram;
  std::vector<std::pair<std::string, std::uint64_t>> num_bigram;
  std::uint64_t num_bigram_total = 0;

  // Derived indexes.
  FlatStrIdMap prefix_idx;
  U64View bigram_sums;
  U64View trigram_sums;
  PairView predict_fb;
  U32View mvf_suffix_ids;
  SuffixFallback suffix_fallback;
  FvsView fvs_pairs;
  FlatStrIdMap fvs_idx;
  FlatStrIdMap phrase_head_idx;
  FlatStrIdMap phrase_idx;
  FlatAbbrev abbrev_map;
};

}  // namespace ime::engine
