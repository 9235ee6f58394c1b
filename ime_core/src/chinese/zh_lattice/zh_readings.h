#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syllable_table.h"

namespace ime::zh_lattice {

// Finds the lexicon id of a word by its exact text (user words never count).
using WordLookup = std::function<std::optional<std::uint32_t>(std::string_view)>;

// How likely each reading of a lexicon word is: ln of the reading's share of
// the word's weight, so every value is at most 0. Readings are canonical:
// canonical syllable spellings joined by apostrophes (zhong'guo).
class ZhReadings {
 public:
  struct Parsed;

  // Reads the "<lang>_reading.tsv" text: word, reading and a positive finite
  // weight per line, tab separated. Lines with another field count, a word the
  // lexicon lacks, a reading piece that is not exactly one syllable, or a bad
  // weight are skipped. Weights of one word and reading add up.
  static Parsed parse(std::string_view text, const WordLookup& word_id, const pinyin::SyllableTable& table);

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
  // One (word, reading) pair; its reading is `length` bytes of `spellings_`
  // from `offset`.
  struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
    double ln;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  // The entries of word w are entries_[first_entry_[w], first_entry_[w + 1]):
  // flat arrays indexed by the lexicon id keep a decoder's many lookups to
  // two array reads and a few short compares.
  std::vector<std::uint32_t> first_entry_;
  std::vector<Entry> entries_;
  std::string spellings_;
  std::size_t word_count_ = 0;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> syllable_entries_;

  std::string_view spelling_of(const Entry& entry) const;
  std::span<const Entry> entries_of(std::uint32_t word) const;
};

struct ZhReadings::Parsed {
  ZhReadings readings;
  std::size_t accepted = 0;
  std::size_t skipped = 0;
};

}  // namespace ime::zh_lattice
