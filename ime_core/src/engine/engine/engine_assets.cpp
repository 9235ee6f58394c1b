#include "engine/engine/engine_assets.h"

#include <algorithm>
#include <numeric>

namespace ime::engine {

const std::vector<std::uint32_t>& EngineAssets::word_order() const {
  return word_order_.get([this] {
    std::vector<std::uint32_t> order(lexicon.word_count());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
      return lexicon.unigram(a) > lexicon.unigram(b);
    });
    return order;
  });
}

std::uint32_t EngineAssets::top_unigram() const {
  if (const auto top = indexes.folded_prefixes.top_unigram()) return *top;
  return best_words().top();
}

const BestWords& EngineAssets::best_words() const {
  return best_words_.get([this] { return BestWords(lexicon); });
}

}  // namespace ime::engine
