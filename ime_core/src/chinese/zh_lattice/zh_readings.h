#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/keyed_block.h"
#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syllable_table.h"

namespace ime::zh_lattice {

// Finds the lexicon id of a word by its exact text (user words never count).
using WordLookup = std::function<std::optional<std::uint32_t>(std::string_view)>;

// How likely each reading of a lexicon word is: ln of the reading's share of
// the word's weight, so every value is at most 0. Readings are canonical:
// canonical syllable spellings joined by apostrophes (zhong'guo).
//
// The table is one block of flat arrays indexed by the lexicon id (`block`),
// read in place: the block a parse makes and a cache file's copy of it give
// the same values to the bit, so an engine maps it instead of parsing.
class ZhReadings {
 public:
  struct Parsed;

  // No readings.
  ZhReadings();

  // Reads the "<lang>_reading.tsv" text: word, reading and a positive finite
  // weight per line, tab separated. Lines with another field count, a word the
  // lexicon lacks, a reading piece that is not exactly one syllable, or a bad
  // weight are skipped. Weights of one word and reading add up.
  static Parsed parse(std::string_view text, const WordLookup& word_id, const pinyin::SyllableTable& table);

  // The table of `block`, as `block()` laid it out, read in place and kept
  // alive by `owner`; none when an entry lies outside the block or a value
  // is not a finite logarithm of a share.
  static std::optional<ZhReadings> from_block(std::span<const std::uint8_t> block,
                                              std::shared_ptr<const void> owner);
  std::span<const std::uint8_t> block() const { return block_; }

  bool empty() const { return word_count_ == 0; }
  std::size_t word_count() const { return word_count_; }

  // How many stored (word, reading) entries use the canonical syllable.
  std::size_t syllable_entries(std::string_view syllable) const;

  // The stored value, or 0 when the word or the reading has none: an unknown
  // reading is no penalty. `reading` is compared bytewise with canonical ones.
  double reading_ln(std::uint32_t word, std::string_view reading) const;

  // reading_ln of the reading spelled by syllable ids; cancelled when the
  // token is set before, during or after the lookup.
  Result<double, QueryCancelled> reading_sids_ln_controlled(const pinyin::SyllableTable& table,
                                                            std::uint32_t word,
                                                            std::span<const pinyin::Sid> sids,
                                                            const ImeQueryToken* token) const;

 private:
  // The entries of word w are entries [first entry of w, first entry of
  // w + 1): flat arrays indexed by the lexicon id keep a decoder's many
  // lookups to two array reads and a few short compares. An entry is 16
  // bytes: its reading as (offset, length) in the spellings, then its value.
  struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
    double ln;
  };
  static constexpr std::size_t kEntrySize = 16;

  // The table of a block its own parse laid out.
  static ZhReadings of_block(std::shared_ptr<const std::vector<std::uint8_t>> block);
  // No block yet: `from_block` fills one in.
  struct Unchecked {};
  explicit ZhReadings(Unchecked) {}

  std::size_t entry_count() const { return entries_.size() / kEntrySize; }
  Entry entry(std::size_t i) const;
  std::string_view spelling_of(const Entry& entry) const;
  // The first entry of the word and the one past its last; equal when none.
  std::pair<std::size_t, std::size_t> entries_of(std::uint32_t word) const;

  std::shared_ptr<const void> owner_;  // holds the block's bytes
  std::span<const std::uint8_t> block_;
  std::span<const std::uint8_t> first_entry_;  // u32 per word, and one past the last
  std::span<const std::uint8_t> entries_;
  std::string_view spellings_;
  KeyedBlock syllable_entries_;  // canonical syllable -> u32 count
  std::size_t word_count_ = 0;
};

struct ZhReadings::Parsed {
  ZhReadings readings;
  std::size_t accepted = 0;
  std::size_t skipped = 0;
};

}  // namespace ime::zh_lattice
