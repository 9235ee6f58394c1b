#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/sha256.h"
#include "chinese/input_events/input_events.h"
#include "chinese/pinyin/keys.h"

namespace ime::pinyin {

using Sid = std::uint16_t;

// Typo class 0: two adjacent letters swapped or one letter doubled.
// Typo class 1: a full final form typed (iou, uei, uen, or mg for a final ng).
struct TypoId {
  Sid sid = 0;
  std::uint8_t typo_class = 0;
  friend auto operator<=>(const TypoId&, const TypoId&) = default;
};

// A second way to type a syllable: lue for lve, jv for ju, ...
struct Variant {
  std::string spelling;
  std::string_view canonical;
};

struct FuzzyAlternative {
  Sid sid = 0;
  std::uint32_t pair_bits = 0;
  friend bool operator==(const FuzzyAlternative&, const FuzzyAlternative&) = default;
};

// The fixed inventory of pinyin syllables with every index that turns typed
// keys into syllables, once per layout. Built from constants only, the same
// every time, and read-only afterwards, so any number of threads may share it.
//
// Layouts above 2 are a caller error for the per-layout lookups (callers
// refuse them at the boundary); `ids_by_initial_keys` answers them empty.
class SyllableTable {
 public:
  SyllableTable();

  std::span<const std::string_view> syllables() const { return syllables_; }
  std::string_view syllable(Sid sid) const { return syllables_.at(sid); }
  std::optional<Sid> sid_of(std::string_view spelling) const;
  std::size_t max_syllable_len() const { return max_syllable_len_; }
  // The u-umlaut pairs (lue, nue) first, then jv, qv, xv, yv spellings.
  std::span<const Variant> variants() const { return variants_; }
  const input_events::InputEvents& input_events() const { return input_events_; }

  std::span<const Sid> ids_by_keys(std::string_view keys, std::uint32_t layout) const;
  std::span<const Sid> ids_by_initial(std::string_view initial) const;
  std::span<const Sid> ids_by_initial_keys(std::string_view keys, std::uint32_t layout) const;
  bool is_key_prefix(std::string_view keys, std::uint32_t layout) const;
  std::span<const std::string> prefix_expansions(std::string_view keys, std::uint32_t layout) const;
  // The spelling shown for an unfinished tail typed as `keys` and read as
  // `syllable_prefix`; none when the table never pairs the two.
  std::optional<std::string_view> prefix_spelling(std::string_view keys, std::string_view syllable_prefix,
                                                  std::uint32_t layout) const;
  std::span<const TypoId> typo_ids(std::string_view keys, std::uint32_t layout) const;
  std::optional<std::string_view> typo_spelling(std::string_view keys, TypoId id, std::uint32_t layout) const;
  std::span<const Sid> legal_swaps(std::string_view keys, std::uint32_t layout) const;
  std::optional<std::string_view> swap_spelling(std::string_view keys, Sid sid, std::uint32_t layout) const;
  // Every stored alternative of the syllable, in stored order.
  std::span<const FuzzyAlternative> fuzzy(Sid sid) const;
  // The alternatives whose pair bits meet the mask, in stored order.
  std::vector<FuzzyAlternative> fuzzy_of(Sid sid, std::uint32_t fuzzy_mask) const;

  // The form of `sid` of the given event kind (0 full spelling, 1 initial)
  // whose key string on `layout` is `keys`; the first in the syllable's form
  // order wins. Asking for a form the table never produced is a caller error
  // and stops the process.
  std::string_view source_form(Sid sid, std::string_view keys, std::uint32_t layout,
                               std::uint8_t event_kind) const;

  // SHA-256 over the syllable list and the full-keyboard key index: files
  // built against this table record it to prove the mapping is the same.
  Sha256Digest lexical_mapping_identity() const;

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<std::string, std::string>& key) const;
    std::size_t operator()(const std::pair<std::string, std::uint32_t>& key) const;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // Looked up by views, so a probe copies no key.
  template <class V>
  using ByKeys = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;
  template <class V>
  using PerLayout = std::array<V, kLayoutCount>;

  void build_key_index();
  void build_prefixes();
  void build_fuzzy();
  void build_initials();
  void build_typos();
  void build_swaps();

  std::vector<std::string_view> syllables_;
  std::unordered_map<std::string_view, Sid> sid_by_spelling_;
  std::size_t max_syllable_len_ = 0;
  std::vector<Variant> variants_;
  input_events::InputEvents input_events_;

  PerLayout<ByKeys<std::vector<Sid>>> ids_by_keys_;
  PerLayout<ByKeys<std::vector<std::string>>> prefix_expansions_;
  // (prefix keys, syllable prefix) -> smallest spelling prefix
  PerLayout<std::unordered_map<std::pair<std::string, std::string>, std::string, PairHash>> prefix_spellings_;
  // (typo keys, sid << 8 | class) -> smallest typo spelling
  PerLayout<std::unordered_map<std::pair<std::string, std::uint32_t>, std::string, PairHash>> typo_spellings_;
  // (swap keys, sid) -> smallest swapped spelling
  PerLayout<std::unordered_map<std::pair<std::string, std::uint32_t>, std::string, PairHash>> swap_spellings_;
  std::vector<std::vector<FuzzyAlternative>> fuzzy_;  // by sid; empty when none
  ByKeys<std::vector<Sid>> ids_by_initial_;
  PerLayout<ByKeys<std::vector<Sid>>> ids_by_initial_keys_;
  PerLayout<ByKeys<std::vector<TypoId>>> typo_ids_;
  PerLayout<ByKeys<std::vector<Sid>>> legal_swaps_;
};

}  // namespace ime::pinyin
