#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/aux_cache/aux_map.h"
#include "data/aux_cache/records.h"
#include "data/format/lexicon.h"
#include "engine/engine/flat_str_id_map.h"
#include "engine/engine/tsv_text.h"

namespace ime::engine {

// Vowel-harmony class of a suffix: the letters of `stem_harmony_class`.
enum class Harmony : std::uint8_t { kBack = 'a', kFront = 'b', kNone = 'n' };

// A suffix of the suffix table. Its texts view the tables' storage: they
// stay valid while the tables are not loaded again.
struct SuffixEntry {
  std::string_view text;
  Harmony harmony = Harmony::kNone;
  std::uint64_t count = 0;
  // What the end of a stem must be for the suffix to follow it, in the
  // affix-rule notation ("." any character, "[...]" one of, "[^...]" none
  // of); empty for every stem.
  std::string_view condition = {};
  friend bool operator==(const SuffixEntry&, const SuffixEntry&) = default;
};

// Whether the stem's end meets an affix-rule condition. A condition that
// does not parse is met by no stem.
bool stem_meets(std::string_view condition, std::string_view stem);

// Suffix text -> its class and count: those of the text's last entry in the
// frequency order. Sorted by text.
class SuffixMap {
 public:
  struct Key {
    std::string_view text;
    std::uint32_t entry;  // the entry whose class and count the text has
  };
  SuffixMap() = default;
  explicit SuffixMap(std::vector<Key> keys) : keys_(std::move(keys)) {}

  // The entry a text stands for; none for an unknown text.
  std::optional<std::uint32_t> entry_of(std::string_view text) const;
  bool contains(std::string_view text) const { return entry_of(text).has_value(); }
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<Key> keys_;
};

// Suffix text -> the suffixes that may follow it, as entries of the suffix
// table, most frequent first (then in byte order).
class SuffixChains {
 public:
  SuffixChains() = default;
  explicit SuffixChains(FlatStrIdMap heads) : heads_(std::move(heads)) {}

  std::optional<FlatStrIdMap::Values> find(std::string_view head) const { return heads_.find_values(head); }
  bool contains(std::string_view head) const { return find(head).has_value(); }
  std::size_t size() const { return heads_.size(); }
  bool empty() const { return heads_.size() == 0; }
  // The followers of all heads.
  std::uint64_t value_count() const { return heads_.value_count(); }
  const FlatStrIdMap& heads() const { return heads_; }

 private:
  FlatStrIdMap heads_;
};

// The records of the suffix table and its chains as the core cache stores
// them.
struct SuffixRecords {
  std::string texts;
  std::vector<aux_cache::Triple16> entries;  // text, count
  std::vector<aux_cache::Triple> details;    // stem condition, harmony byte
  std::vector<std::uint32_t> completions;    // entries
};

// The suffix tables of a language, filled from "<lang>_suffix_raw.tsv",
// "_suffix_table.tsv", "_suffix_code.tsv" and "_suffix_chain.tsv", or the
// suffix table and its chains mapped from the core cache. Each loader reads
// its file if it can; a missing or unreadable file changes nothing.
class SuffixTables {
 public:
  LoadCount load_suffix_raw(const std::filesystem::path& path, const format::Lexicon& lexicon);
  // Replaces the frequency order, the map and the completion list.
  LoadCount load_suffix_table(const std::filesystem::path& path);
  // Needs the suffix map; codes name known suffixes only.
  LoadCount load_suffix_translit(const std::filesystem::path& path);
  // Needs the suffix map; both ends of a chain are known suffixes.
  LoadCount load_suffix_chain(const std::filesystem::path& path);

  // The suffixes whose code begins with `code`: at most 64, sorted, distinct.
  std::vector<std::string> suffix_code_bucket(std::string_view code) const;

  // The suffix table and its chains from the core cache's sections, whose
  // checks they passed.
  void install(std::shared_ptr<const aux_cache::AuxMap> map);
  bool is_mapped() const { return mapped_; }
  // What the core cache stores of owned tables; none for mapped ones.
  std::optional<SuffixRecords> records() const;
  // The size of the suffix table and chain table files read, plus one each;
  // 0 when none was read, and the largest value when one table was read
  // from two files, which no single pair of files can match.
  std::array<std::uint64_t, 2> sources() const { return sources_; }

  std::unordered_map<std::uint32_t, std::uint32_t> suffix_raw;
  std::vector<SuffixEntry> suffix_entries;
  std::uint64_t suffix_total = 0;
  SuffixMap suffix_map;
  std::vector<std::string_view> suffix_completions;
  std::vector<std::pair<std::string, std::string>> suffix_codes;  // (code, suffix)
  SuffixChains suffix_chains;
  // Indexes of `suffix_entries` in the byte order of their texts, to find the
  // suffixes that begin with a text.
  std::vector<std::uint32_t> entries_by_text;
  // The longest suffix text, in characters.
  std::size_t longest_suffix = 0;

 private:
  // Fills the map, total and longest suffix from the entries and their text
  // order.
  void index_entries();
  // The chains again after the entries changed: each follower is the entry
  // its text now stands for, in the order of the new counts.
  void rechain(const std::vector<std::string_view>& old_texts);

  // What the texts view: the owned texts or the cache.
  std::shared_ptr<const void> storage_;
  std::shared_ptr<const std::string> owned_texts_;
  std::vector<std::uint32_t> completion_entries_;
  std::array<std::uint64_t, 2> sources_ = {0, 0};
  bool mapped_ = false;
};

}  // namespace ime::engine
