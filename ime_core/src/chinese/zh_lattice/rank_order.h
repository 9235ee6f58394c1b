#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/fatal.h"
#include "base/little_endian.h"

namespace ime::zh_lattice {

// One transliteration entry in its node's rank order: its position in the
// entry array and its value, ln(max(share, 1e-12)) + ln P(reading | word).
struct RankedEntry {
  std::uint32_t position;
  double value;
};

// The entries of one exact range in rank order, read in place; a view of
// the table it came from.
class RankedRange {
 public:
  RankedRange() = default;
  RankedRange(const std::uint8_t* order, const std::uint8_t* values, std::size_t size)
      : order_(order), values_(values), size_(size) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The i-th best entry; i below size().
  RankedEntry operator[](std::size_t i) const {
    if (i >= size_) fatal("rank order read past its range");
    return {load_le<std::uint32_t>(order_ + 4 * i), load_le<double>(values_ + 8 * i)};
  }

 private:
  const std::uint8_t* order_ = nullptr;
  const std::uint8_t* values_ = nullptr;
  std::size_t size_ = 0;
};

// For each trie node's exact range [s, e) of the transliteration entries,
// `order[s..e)` lists s .. e - 1 by value descending, then word id
// ascending, then position ascending, and `value[i]` is the value of entry
// `order[i]`: the word search's rank key without the path score, so a
// search can pull a node's words lazily, best first. Positions outside
// every exact range list themselves.
//
// One block of two parts (`block`), read in place: "order", a u32 per entry,
// and "value", the f64 bits per entry.
class RankOrder {
 public:
  // No entries.
  RankOrder();

  // The table of the two arrays, which must have one element per entry.
  static RankOrder of(std::span<const std::uint32_t> order, std::span<const double> value);

  // The table of `block`, as `block()` laid it out, read in place and kept
  // alive by `owner`; none when the parts' sizes do not agree or a value is
  // not finite. Whether the order fits an index is checked by its owner.
  static std::optional<RankOrder> from_block(std::span<const std::uint8_t> block,
                                             std::shared_ptr<const void> owner);
  std::span<const std::uint8_t> block() const { return block_; }

  std::size_t size() const { return size_; }
  // Inline, as the open's check reads every position.
  std::uint32_t position(std::size_t i) const {
    if (i >= size_) fatal("rank order position out of range");
    return load_le<std::uint32_t>(order_.data() + 4 * i);
  }
  double value(std::size_t i) const {
    if (i >= size_) fatal("rank order value out of range");
    return load_le<double>(values_.data() + 8 * i);
  }
  // Entries [start, end) of the table; a range past its end stops the process.
  RankedRange range(std::uint64_t start, std::uint64_t end) const;

 private:
  struct Unchecked {};
  explicit RankOrder(Unchecked) {}

  std::shared_ptr<const void> owner_;  // holds the block's bytes
  std::span<const std::uint8_t> block_;
  std::span<const std::uint8_t> order_;
  std::span<const std::uint8_t> values_;
  std::size_t size_ = 0;
};

}  // namespace ime::zh_lattice
