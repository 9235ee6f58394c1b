#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "data/format/pair_table.h"
#include "data/format/row.h"

namespace ime::format {

// The rows of one context, read in place: a run of the plain row sections or
// a block of the pair table. A probability lexicon's rows ascend by word,
// each word once; a count lexicon's are plain and in the order stored.
class RowList {
 public:
  class Iterator {
   public:
    using value_type = Row;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    explicit Iterator(const Row* plain) : plain_(plain) {}
    explicit Iterator(PairBlock::Iterator block) : block_(block) {}
    Row operator*() const { return plain_ != nullptr ? *plain_ : *block_; }
    Iterator& operator++() {
      if (plain_ != nullptr)
        ++plain_;
      else
        ++block_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const {
      return plain_ != nullptr ? plain_ == other.plain_ : block_ == other.block_;
    }

   private:
    const Row* plain_ = nullptr;
    PairBlock::Iterator block_;
  };

  RowList() = default;
  RowList(std::span<const Row> plain) : plain_(plain) {}
  // Any contiguous rows a span takes, as the span.
  template <class Rows>
  requires std::is_convertible_v<const Rows&, std::span<const Row>> RowList(const Rows& plain)
      : plain_(plain) {}
  explicit RowList(PairBlock block) : block_(block), compact_(true) {}

  std::size_t size() const { return compact_ ? block_.size() : plain_.size(); }
  bool empty() const { return size() == 0; }
  // The plain rows; none for a block of the pair table.
  std::optional<std::span<const Row>> plain() const {
    if (compact_) return std::nullopt;
    return plain_;
  }
  // The block of the pair table; none for plain rows.
  std::optional<PairBlock> compact() const {
    if (!compact_) return std::nullopt;
    return block_;
  }
  // Calls `each(word)` for the word of every row, in order.
  template <class Each>
  void for_each_word(Each&& each) const {
    if (compact_) {
      block_.for_each_word(each);
      return;
    }
    for (const Row& row : plain_) each(row.word_id);
  }
  // An empty plain list reads as null pointers, which its end equals too.
  Iterator begin() const { return compact_ ? Iterator(block_.begin()) : Iterator(plain_.data()); }
  Iterator end() const { return compact_ ? Iterator(block_.end()) : Iterator(plain_.data() + plain_.size()); }

  // The value of the word's row in a list ascending by word; none without
  // one.
  std::optional<std::uint32_t> find(std::uint32_t word) const {
    if (compact_) return block_.find(word);
    const auto it = std::lower_bound(plain_.begin(), plain_.end(), word,
                                     [](const Row& row, std::uint32_t w) { return row.word_id < w; });
    if (it != plain_.end() && it->word_id == word) return it->value;
    return std::nullopt;
  }

 private:
  std::span<const Row> plain_;
  PairBlock block_;
  bool compact_ = false;
};

}  // namespace ime::format
