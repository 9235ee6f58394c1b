#pragma once

// The words that the lexicon's word pairs lift after the words a decoder
// may have just entered at one node: its exception list there.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/format/lexicon.h"

namespace ime::engine::zh_lifted_words {

// A decoder's hypotheses at a node end in one of the words of the arcs that
// end there (or, at the start, in the query's context word): after any of
// them a word the context's pair row lists may rise above the best of its
// span, and every other word keeps its order by share, scaled alike by the
// context's back-off. The list is made on the first question, once for all
// the spans that start at the node.
class LiftedWords {
 public:
  // `contexts` in any order, repeats and ids without rows allowed.
  LiftedWords(const format::Lexicon& lexicon, std::vector<std::uint32_t> contexts)
      : lexicon_(&lexicon), contexts_(std::move(contexts)) {}

  bool contains(std::uint32_t word) {
    make();
    if (bits_.empty() || word >= lexicon_->word_count()) return false;
    return (bits_[word / 64] >> (word % 64) & 1) != 0;
  }
  // How many of the words with ids in [from, to) are lifted: a pass over
  // the bits of 64 ids at a time.
  std::size_t count_in(std::uint32_t from, std::uint32_t to) {
    std::size_t count = 0;
    for_blocks(from, to, [&](std::uint64_t bits, std::uint32_t) { count += static_cast<std::size_t>(std::popcount(bits)); });
    return count;
  }
  // Calls `each(id)` for the lifted words with ids in [from, to), ascending.
  template <class Each>
  void for_each_in(std::uint32_t from, std::uint32_t to, Each&& each) {
    for_blocks(from, to, [&](std::uint64_t bits, std::uint32_t block) {
      for (; bits != 0; bits &= bits - 1) each(block * 64 + static_cast<std::uint32_t>(std::countr_zero(bits)));
    });
  }

 private:
  void make();
  // Calls `visit(bits, block)` for each block of 64 ids that [from, to)
  // meets, its bits outside the range cleared.
  template <class Visit>
  void for_blocks(std::uint32_t from, std::uint32_t to, Visit&& visit) {
    make();
    to = std::min<std::uint32_t>(to, static_cast<std::uint32_t>(bits_.size() * 64));
    for (std::uint32_t block = from / 64; from < to && block * 64 < to; ++block) {
      std::uint64_t bits = bits_[block];
      if (block == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
      if (const std::uint32_t left = to - block * 64; left < 64) bits &= (std::uint64_t{1} << left) - 1;
      visit(bits, block);
    }
  }

  const format::Lexicon* lexicon_;
  std::vector<std::uint32_t> contexts_;
  std::vector<std::uint64_t> bits_;  // by word id, once made
  bool made_ = false;
};

}  // namespace ime::engine::zh_lifted_words
