#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/result.h"
#include "data/format/open_error.h"
#include "data/format/row.h"

namespace ime::format {

// Rows of a block between two random entry points.
inline constexpr std::uint32_t kPairGroupRows = 16;
inline constexpr std::uint32_t kMaxPairLevels = 256;

// The rows of one context in the pair table (pair_table.md), read in place:
// ascending word ids, each with its level's coefficient. Only a table that
// `PairTable::parse` accepted hands blocks out, so reading one checks
// nothing.
class PairBlock {
 public:
  class Iterator {
   public:
    using value_type = Row;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Row operator*() const { return {word_, block_->level(block_->codes_[row_])}; }
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return row_ == other.row_; }

   private:
    friend class PairBlock;
    Iterator(const PairBlock* block, std::uint32_t row);
    void read();

    const PairBlock* block_ = nullptr;
    std::uint32_t row_ = 0;
    const std::uint8_t* at_ = nullptr;  // the id after the current one
    std::uint32_t word_ = 0;
  };

  PairBlock() = default;
  std::uint32_t size() const { return rows_; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, rows_); }
  // The coefficient of the word's row; none when the block has no row for it.
  std::optional<std::uint32_t> find(std::uint32_t word) const;

 private:
  friend class PairTable;
  std::uint32_t group_first(std::uint32_t group, const std::uint8_t** after) const;
  std::uint32_t level(std::uint8_t code) const;

  const std::uint8_t* levels_ = nullptr;
  const std::uint8_t* codes_ = nullptr;
  const std::uint8_t* starts_ = nullptr;  // the group starts after the first
  const std::uint8_t* ids_ = nullptr;
  std::uint32_t rows_ = 0;
};

// The pair table of a lexicon, checked whole once and then read in place.
class PairTable {
 public:
  PairTable() = default;
  // `bytes` starts at the table and may run past its end; `contexts` and
  // `rows` are the header's bigram counts, `words` its word count and
  // `scale` the probability scale. Any departure from pair_table.md is
  // refused as invalid, a table longer than `bytes` as truncated.
  static Result<PairTable, OpenError> parse(std::span<const std::uint8_t> bytes, std::uint32_t words,
                                            std::uint32_t contexts, std::uint32_t rows, std::uint32_t scale);
  // The bytes of the table at the start of `bytes`, from its counts alone;
  // none when they do not fit in `bytes`.
  static std::optional<std::uint64_t> size_of(std::span<const std::uint8_t> bytes, std::uint32_t contexts);

  std::uint32_t contexts() const { return contexts_; }
  // The context ids, ascending, in place.
  const std::uint8_t* context_ids() const { return context_ids_; }
  PairBlock block_of(std::uint32_t context) const;

 private:
  PairBlock block(std::uint32_t index) const;

  const std::uint8_t* levels_ = nullptr;
  const std::uint8_t* context_ids_ = nullptr;
  const std::uint8_t* context_blocks_ = nullptr;
  const std::uint8_t* block_starts_ = nullptr;
  const std::uint8_t* blocks_ = nullptr;
  std::uint32_t contexts_ = 0;
};

}  // namespace ime::format
