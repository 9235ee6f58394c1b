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
  return top_unigram_.get([this] {
    std::uint32_t top = 0;
    for (std::uint32_t id = 0; id < lexicon.word_count(); ++id) top = std::max(top, lexicon.unigram(id));
    return top;
  });
}

}  // namespace ime::engine
