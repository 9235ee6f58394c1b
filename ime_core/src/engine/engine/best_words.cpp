/*
 * Finds the most frequent words of an id range without sorting the range. The constructor records
 * the highest count of each block of ids, and best() keeps a heap of k ids, passing over blocks
 * that cannot improve it.
 */
#include "engine/engine/best_words.h"

#include <algorithm>

namespace ime::engine {

BestWords::BestWords(const format::Lexicon& lexicon) {
  const std::uint32_t words = lexicon.word_count();
  // Rounded up, so a last, partly filled block counts: 33 words make 2 blocks.
  block_max_.assign((words + kBlock - 1) / kBlock, 0);
  for (std::uint32_t id = 0; id < words; ++id) {
    std::uint32_t& top = block_max_[id / kBlock];
    top = std::max(top, lexicon.unigram(id));
  }
  for (const std::uint32_t block_top : block_max_) top_ = std::max(top_, block_top);
}

void BestWords::best(const format::Lexicon& lexicon, format::IdRange range, std::size_t k,
                     std::vector<std::uint32_t>& out) const {
  out.clear();
  if (k == 0 || range.start >= range.end) return;
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ua = lexicon.unigram(a);
    const std::uint32_t ub = lexicon.unigram(b);
    return ua != ub ? ua > ub : a < b;
  };
  // `out` is a heap whose top is the worst id kept. Ids come in rising
  // order, so a later id of the worst one's count never displaces it.
  const auto offer = [&](std::uint32_t id) {
    if (out.size() < k) {
      out.push_back(id);
      std::push_heap(out.begin(), out.end(), before);
    } else if (lexicon.unigram(id) > lexicon.unigram(out.front())) {
      std::pop_heap(out.begin(), out.end(), before);
      out.back() = id;
      std::push_heap(out.begin(), out.end(), before);
    }
  };
  for (std::uint32_t id = range.start; id < range.end;) {
    const std::uint32_t block_end = std::min(range.end, (id / kBlock + 1) * kBlock);
    const bool whole_block = id % kBlock == 0 && block_end - id == kBlock;
    // Only a full heap may skip, and equality suffices: if the worst kept count is 7, a block
    // whose highest is 7 cannot displace it, since ties go to the lower id.
    if (whole_block && out.size() == k && block_max_[id / kBlock] <= lexicon.unigram(out.front())) {
      id = block_end;
      continue;
    }
    for (; id < block_end; ++id) offer(id);
  }
  std::sort_heap(out.begin(), out.end(), before);
}

}  // namespace ime::engine
