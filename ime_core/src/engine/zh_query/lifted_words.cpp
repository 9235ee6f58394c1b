/*
 * Builds, on the first question, a bitmap of word ids by merging the observed pair rows of the
 * distinct contexts.
 */
#include "engine/zh_query/lifted_words.h"

#include <algorithm>

namespace ime::engine::zh_lifted_words {

void LiftedWords::make() {
  if (made_) return;
  made_ = true;
  std::sort(contexts_.begin(), contexts_.end());
  contexts_.erase(std::unique(contexts_.begin(), contexts_.end()), contexts_.end());
  const std::uint32_t words = lexicon_->word_count();
  for (const std::uint32_t context : contexts_) {
    if (context >= words) continue;  // user words and markers have no rows
    const format::Position at = lexicon_->bigram_idx(context);
    if (!at.found) continue;
    const auto rows = lexicon_->observed_bigram_rows_at(at.index);
    if (!rows) continue;
    // Allocated when the first row turns up, so empty bits mean no context had one. Word 130 sets
    // bit 2 of block 2.
    if (bits_.empty()) bits_.assign(words / 64 + 1, 0);
    rows->for_each_word([&](std::uint32_t word) { bits_[word / 64] |= std::uint64_t{1} << (word % 64); });
  }
}

}  // namespace ime::engine::zh_lifted_words
