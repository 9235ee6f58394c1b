/*
 * Packs a word's use into one 32-bit weight, with the estimated count in the high part and class
 * and length as tie-breakers below it. A first pass finds each class's median count and rank; a
 * second weighs the words in the order given.
 */
#include "word_weights.h"

#include <algorithm>
#include <limits>
#include <map>

#include "text/utf8.h"

namespace tolv::langdata {
namespace {

constexpr std::uint32_t kLengthSlots = 16;
constexpr std::uint32_t kClassSlots = 16;

}  // namespace

UseWeights weights_from_use(const std::vector<WordUse>& words) {
  std::map<int, std::vector<std::uint64_t>> counts_of_class;
  for (const WordUse& word : words) counts_of_class[word.fallback_class].push_back(word.count);
  UseWeights result;
  // Each class's expected count and its rank from the most common.
  std::map<int, std::pair<std::uint64_t, std::uint32_t>> class_info;
  std::uint32_t rank = 0;
  for (auto& [fallback_class, counts] : counts_of_class) {
    // The upper median: counts 0, 0, 3, 9 give 3. A class exists only once a word is in it, so
    // there is always an element here.
    const auto middle = counts.begin() + static_cast<std::ptrdiff_t>(counts.size() / 2);
    std::nth_element(counts.begin(), middle, counts.end());
    // The map runs from the smallest class up, so the most common class gets rank 0.
    class_info[fallback_class] = {*middle, std::min(rank++, kClassSlots - 1)};
    result.class_estimates.emplace_back(fallback_class, *middle);
  }
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  constexpr std::uint64_t kLargestEstimate = kLargest / (kClassSlots * kLengthSlots);
  result.words.reserve(words.size());
  for (const WordUse& word : words) {
    const auto [expected, class_rank] = class_info[word.fallback_class];
    const std::uint64_t estimate = std::min(word.count, kLargestEstimate) + expected;
    const auto length =
        static_cast<std::uint32_t>(std::min<std::size_t>(ime::utf8::count(word.text), kLengthSlots - 1));
    // Ranges from 0 to 255, less than one step of the estimate. Rank 0 and length 5 give 15 * 16 +
    // 10 = 250; with an estimate of 3 the weight is 20 + 768 + 250 = 1038.
    const std::uint32_t tie = (kClassSlots - 1 - class_rank) * kLengthSlots + (kLengthSlots - 1 - length);
    const std::uint64_t weight = kStemWeight + estimate * (kClassSlots * kLengthSlots) + tie;
    result.words.push_back({word.text, static_cast<std::uint32_t>(std::min(weight, kLargest))});
  }
  return result;
}

}  // namespace tolv::langdata
