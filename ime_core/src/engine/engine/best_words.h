#pragma once

#include <cstdint>
#include <vector>

#include "data/format/lexicon.h"

namespace ime::engine {

// The most frequent words of any run of ids, in the order of a prefix
// bucket: the highest unigram count first, equal counts by lower id. The
// largest count of each block of ids tells which blocks can hold them, so a
// run of thousands of words is not sorted to find its best few.
class BestWords {
 public:
  explicit BestWords(const format::Lexicon& lexicon);

  // Replaces `out` by the best `k` ids of the range (all of a smaller one),
  // best first.
  void best(const format::Lexicon& lexicon, format::IdRange range, std::size_t k,
            std::vector<std::uint32_t>& out) const;
  // The highest count of the lexicon.
  std::uint32_t top() const { return top_; }

 private:
  static constexpr std::uint32_t kBlock = 32;

  std::vector<std::uint32_t> block_max_;
  std::uint32_t top_ = 0;
};

}  // namespace ime::engine
