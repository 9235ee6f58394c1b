#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/little_endian.h"
#include "base/result.h"
#include "data/format/open_error.h"
#include "data/format/row.h"

namespace ime::format {

// A varint of a table already checked; read on every step of a block's
// walk, so inline with the walk.
inline std::uint32_t read_checked_varint(const std::uint8_t*& at) {
  std::uint32_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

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
    Iterator& operator++() {
      if (++row_ < block_->rows_) read();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return row_ == other.row_; }

   private:
    friend class PairBlock;
    Iterator(const PairBlock* block, std::uint32_t row) : block_(block), row_(row) {
      if (row_ < block_->rows_) {
        at_ = block_->ids_;
        read();
      }
    }
    void read() {
      const std::uint32_t value = read_checked_varint(at_);
      word_ = row_ % kPairGroupRows == 0 ? value : word_ + 1 + value;
    }

    const PairBlock* block_ = nullptr;
    std::uint32_t row_ = 0;
    const std::uint8_t* at_ = nullptr;  // the id after the current one
    std::uint32_t word_ = 0;
  };

  // Answers for words asked in ascending order whether the block has a row
  // for them, reading no group's ids twice: between far words it skips
  // groups by their first ids, galloping, so a few words cost about what
  // `find` does for each and many cost one walk of the groups they meet.
  class Seeker {
   public:
    explicit Seeker(const PairBlock& block)
        : block_(&block), groups_((block.rows_ + kPairGroupRows - 1) / kPairGroupRows) {
      if (groups_ > 0) enter(0);
    }
    bool holds(std::uint32_t word) {
      if (groups_ == 0) return false;
      if (group_ + 1 < groups_ && first_of(group_ + 1) <= word) {
        // The last group whose first id is at most the word lies in [lo, hi).
        std::uint32_t lo = group_ + 1;
        std::uint32_t step = 1;
        std::uint32_t hi = lo + 1;
        while (hi < groups_ && first_of(hi) <= word) {
          lo = hi;
          step *= 2;
          hi = lo + step;
        }
        hi = std::min(hi, groups_);
        while (hi - lo > 1) {
          const std::uint32_t mid = lo + (hi - lo) / 2;
          if (first_of(mid) <= word)
            lo = mid;
          else
            hi = mid;
        }
        enter(lo);
      }
      while (word_ < word && row_ + 1 < last_) {
        ++row_;
        word_ += 1 + read_checked_varint(at_);
      }
      return word_ == word;
    }

   private:
    std::uint32_t first_of(std::uint32_t group) const {
      const std::uint8_t* after = nullptr;
      return block_->group_first(group, &after);
    }
    void enter(std::uint32_t group) {
      group_ = group;
      word_ = block_->group_first(group, &at_);
      row_ = group * kPairGroupRows;
      last_ = std::min(block_->rows_, row_ + kPairGroupRows);
    }

    const PairBlock* block_;
    std::uint32_t groups_;
    std::uint32_t group_ = 0;
    std::uint32_t row_ = 0;   // the row of `word_`
    std::uint32_t last_ = 0;  // one past the group's last row
    std::uint32_t word_ = 0;
    const std::uint8_t* at_ = nullptr;  // the id after `word_`
  };

  PairBlock() = default;
  std::uint32_t size() const { return rows_; }
  // Calls `each(word)` for the word of every row, ascending, reading no
  // coefficient.
  template <class Each>
  void for_each_word(Each&& each) const {
    const std::uint8_t* at = ids_;
    for (std::uint32_t row = 0; row < rows_; row += kPairGroupRows) {
      std::uint32_t word = read_checked_varint(at);
      each(word);
      const std::uint32_t last = std::min(rows_, row + kPairGroupRows);
      for (std::uint32_t next = row + 1; next < last; ++next) {
        word += 1 + read_checked_varint(at);
        each(word);
      }
    }
  }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, rows_); }
  // The coefficient of the word's row; none when the block has no row for it.
  std::optional<std::uint32_t> find(std::uint32_t word) const {
    if (rows_ == 0) return std::nullopt;
    const std::uint32_t groups = (rows_ + kPairGroupRows - 1) / kPairGroupRows;
    // The last group whose first id is at most the word.
    std::uint32_t lo = 0;
    std::uint32_t hi = groups;
    const std::uint8_t* after = nullptr;
    while (hi - lo > 1) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (group_first(mid, &after) <= word)
        lo = mid;
      else
        hi = mid;
    }
    std::uint32_t current = group_first(lo, &after);
    std::uint32_t row = lo * kPairGroupRows;
    const std::uint32_t last = std::min(rows_, row + kPairGroupRows);
    while (current < word && ++row < last) current += 1 + read_checked_varint(after);
    if (row < last && current == word) return level(codes_[row]);
    return std::nullopt;
  }

 private:
  friend class PairTable;
  std::uint32_t group_first(std::uint32_t group, const std::uint8_t** after) const {
    const std::uint8_t* at = ids_ + (group == 0 ? 0 : load_le<std::uint32_t>(starts_ + 4 * (group - 1)));
    const std::uint32_t first = read_checked_varint(at);
    *after = at;
    return first;
  }
  std::uint32_t level(std::uint8_t code) const { return load_le<std::uint32_t>(levels_ + 4 * code); }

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
