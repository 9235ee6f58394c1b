#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/keyed_block.h"
#include "base/le_span.h"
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
  // An alternative that joins two pairs (zhang for zan: z/zh and an/ang)
  // needs both: one enabled pair must not turn on the other.
  bool enabled_by(std::uint32_t fuzzy_mask) const { return (pair_bits & fuzzy_mask) == pair_bits; }
  friend bool operator==(const FuzzyAlternative&, const FuzzyAlternative&) = default;
};

using SidList = LeSpan<Sid>;
using TypoIdList = LeSpan<TypoId>;
using FuzzyList = LeSpan<FuzzyAlternative>;

// Short texts stored one after another, each as its byte length (one byte)
// and its bytes: the syllable prefixes of a key form.
class TextList {
  struct Reader {
    static std::string_view read(const std::uint8_t* at) { return {reinterpret_cast<const char*>(at + 1), *at}; }
    static std::size_t size(const std::uint8_t* at) { return std::size_t{1} + *at; }
  };

 public:
  using Iterator = RecordIterator<Reader>;

  TextList() = default;
  // The bytes must hold whole texts (`well_formed`).
  explicit TextList(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  static bool well_formed(std::span<const std::uint8_t> bytes);

  bool empty() const { return bytes_.empty(); }
  Iterator begin() const { return Iterator(bytes_.data()); }
  Iterator end() const { return Iterator(bytes_.data() + bytes_.size()); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The fixed inventory of pinyin syllables with every index that turns typed
// keys into syllables, once per layout. Built from constants only, the same
// every time, and read-only afterwards, so any number of threads may share it.
//
// The indexes are sorted flat tables in one block (`block`), searched in
// place: a table built here and one read back from a cache file's copy of
// that block are the same table, so an engine maps it instead of building it.
//
// Layouts above 2 are a caller error for the per-layout lookups (callers
// refuse them at the boundary); `ids_by_initial_keys` answers them empty.
class SyllableTable {
 public:
  // Raised with every change to how the indexes are built from the
  // constants, so that a stored block of an earlier build is not taken for
  // this one.
  static constexpr std::uint64_t kIndexEdition = 1;

  SyllableTable();

  // The table whose indexes are `block`, as `block()` laid them out, read in
  // place and kept alive by `owner`; none when the block does not hold every
  // index of this program's syllable list with records that name its
  // syllables.
  static std::optional<SyllableTable> from_block(std::span<const std::uint8_t> block,
                                                 std::shared_ptr<const void> owner);
  std::span<const std::uint8_t> block() const { return block_; }

  std::span<const std::string_view> syllables() const { return syllables_; }
  std::string_view syllable(Sid sid) const { return syllables_.at(sid); }
  std::optional<Sid> sid_of(std::string_view spelling) const;
  std::size_t max_syllable_len() const { return max_syllable_len_; }
  // The u-umlaut pairs (lue, nue) first, then jv, qv, xv, yv spellings.
  std::span<const Variant> variants() const { return variants_; }
  const input_events::InputEvents& input_events() const { return input_events_; }

  SidList ids_by_keys(std::string_view keys, std::uint32_t layout) const;
  SidList ids_by_initial(std::string_view initial) const;
  SidList ids_by_initial_keys(std::string_view keys, std::uint32_t layout) const;
  bool is_key_prefix(std::string_view keys, std::uint32_t layout) const;
  TextList prefix_expansions(std::string_view keys, std::uint32_t layout) const;
  // The spelling shown for an unfinished tail typed as `keys` and read as
  // `syllable_prefix`; none when the table never pairs the two.
  std::optional<std::string_view> prefix_spelling(std::string_view keys, std::string_view syllable_prefix,
                                                  std::uint32_t layout) const;
  TypoIdList typo_ids(std::string_view keys, std::uint32_t layout) const;
  std::optional<std::string_view> typo_spelling(std::string_view keys, TypoId id, std::uint32_t layout) const;
  SidList legal_swaps(std::string_view keys, std::uint32_t layout) const;
  std::optional<std::string_view> swap_spelling(std::string_view keys, Sid sid, std::uint32_t layout) const;
  // Every stored alternative of the syllable, in stored order.
  FuzzyList fuzzy(Sid sid) const;
  // The alternatives whose every pair the mask enables, in stored order.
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
  template <class V>
  using PerLayout = std::array<V, kLayoutCount>;

  // The indexes of the block, each a table of its own.
  struct Indexes {
    PerLayout<KeyedBlock> ids_by_keys;
    PerLayout<KeyedBlock> prefix_expansions;
    PerLayout<KeyedBlock> prefix_spellings;  // (prefix keys, syllable prefix) -> smallest spelling prefix
    PerLayout<KeyedBlock> typo_spellings;    // (typo keys, sid, class) -> smallest typo spelling
    PerLayout<KeyedBlock> swap_spellings;    // (swap keys, sid) -> smallest swapped spelling
    KeyedBlock fuzzy;                        // by sid
    KeyedBlock ids_by_initial;
    PerLayout<KeyedBlock> ids_by_initial_keys;
    PerLayout<KeyedBlock> typo_ids;
    PerLayout<KeyedBlock> legal_swaps;
  };

  SyllableTable(std::shared_ptr<const void> owner, std::span<const std::uint8_t> block, Indexes indexes);

  std::vector<std::string_view> syllables_;
  std::size_t max_syllable_len_ = 0;
  std::vector<Variant> variants_;
  input_events::InputEvents input_events_;
  std::shared_ptr<const void> owner_;  // holds the block's bytes
  std::span<const std::uint8_t> block_;
  Indexes indexes_;
};

}  // namespace ime::pinyin

namespace ime {

// A typo id as stored: its syllable id, its class and a zero byte.
template <>
struct LeCodec<pinyin::TypoId> {
  static constexpr std::size_t kSize = 4;
  static pinyin::TypoId read(const std::uint8_t* at) { return {load_le<pinyin::Sid>(at), at[2]}; }
  static void append(std::vector<std::uint8_t>& out, pinyin::TypoId id) {
    append_le(out, id.sid);
    out.push_back(id.typo_class);
    out.push_back(0);
  }
};

// A fuzzy alternative as stored: its syllable id, then its pair bits.
template <>
struct LeCodec<pinyin::FuzzyAlternative> {
  static constexpr std::size_t kSize = 6;
  static pinyin::FuzzyAlternative read(const std::uint8_t* at) {
    return {load_le<pinyin::Sid>(at), load_le<std::uint32_t>(at + 2)};
  }
  static void append(std::vector<std::uint8_t>& out, pinyin::FuzzyAlternative alternative) {
    append_le(out, alternative.sid);
    append_le(out, alternative.pair_bits);
  }
};

}  // namespace ime
