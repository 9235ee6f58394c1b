#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/little_endian.h"

namespace ime::zh_lattice {

// The lexicon words that a Chinese word search's span leaves out below its
// cut (single characters, and empty words, whose unigram share is below
// 1e-6), one bit per word id, and the transliteration entries that read
// one, one bit per entry with the bits set before each block of 64 entries,
// so that the rare entries of a range are counted without reading it.
//
// One block (`block`), read in place, of four parts: "counts", the word
// count and the entry count as u64; "words", a u64 per 64 word ids (bit
// id % 64 of word id / 64); "entries", the same per 64 entries; "before",
// a u32 per block of "entries" and one past the last, the bits set before
// it. Bits past a count are 0.
class RareWords {
 public:
  // No words and no entries.
  RareWords();

  // The table of the two bit arrays, `words` / 64 + 1 and `entries` / 64 + 1
  // u64 long.
  static RareWords of(std::uint64_t words, std::span<const std::uint64_t> word_bits, std::uint64_t entries,
                      std::span<const std::uint64_t> entry_bits);
  // The table of `block`, as `block()` laid it out, read in place and kept
  // alive by `owner`; none when a part's size, a padding bit or a count
  // before a block disagrees. Whether it fits a lexicon and an index is
  // `fits`.
  static std::optional<RareWords> from_block(std::span<const std::uint8_t> block,
                                             std::shared_ptr<const void> owner);
  std::span<const std::uint8_t> block() const { return block_; }

  bool fits(std::uint64_t words, std::uint64_t entries) const {
    return words == words_ && entries == entries_;
  }
  bool word(std::uint32_t id) const {
    return id < words_ && (load_le<std::uint64_t>(word_bits_ + 8 * (id / 64)) >> (id % 64) & 1) != 0;
  }
  // The rare entries of positions [start, end), which must lie within the
  // entries.
  std::uint64_t entries_in(std::uint64_t start, std::uint64_t end) const;

 private:
  struct Unchecked {};
  explicit RareWords(Unchecked) {}
  std::uint64_t entries_below(std::uint64_t position) const;

  std::shared_ptr<const void> owner_;  // holds the block's bytes
  std::span<const std::uint8_t> block_;
  const std::uint8_t* word_bits_ = nullptr;
  const std::uint8_t* entry_bits_ = nullptr;
  const std::uint8_t* before_ = nullptr;
  std::uint64_t words_ = 0;
  std::uint64_t entries_ = 0;
};

}  // namespace ime::zh_lattice
