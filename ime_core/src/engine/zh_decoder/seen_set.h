#pragma once

// A set of 64-bit keys met once each, for the words a span folds or
// counts: open addressing in one array that doubles when half full, so a
// key costs no allocation and the set stays in the cache.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ime::zh_decoder {

class SeenSet {
 public:
  explicit SeenSet(std::size_t expected = 8) { slots_.assign(size_for(expected), kEmpty); }

  bool contains(std::uint64_t key) const {
    for (std::size_t at = slot(key);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == key) return true;
      if (slots_[at] == kEmpty) return false;
    }
  }
  // True when the key was not in the set.
  bool insert(std::uint64_t key) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    for (std::size_t at = slot(key);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == key) return false;
      if (slots_[at] == kEmpty) {
        slots_[at] = key;
        ++used_;
        return true;
      }
    }
  }

 private:
  // No key is all ones: a word id with the top bit set is below 2^32 - 1.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  static std::size_t size_for(std::size_t expected) {
    std::size_t size = 16;
    while (size < 2 * expected) size *= 2;
    return size;
  }
  std::size_t slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
  }
  void grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(2 * old.size(), kEmpty);
    used_ = 0;
    for (const std::uint64_t key : old)
      if (key != kEmpty) insert(key);
  }

  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;
};

}  // namespace ime::zh_decoder
