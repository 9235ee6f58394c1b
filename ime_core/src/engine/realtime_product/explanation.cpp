/*
 * Ranks and filters the rows a decoder can publish. The sort leans on one comparison that orders
 * by score first and then by origin, so rows with equal scores still land in a fixed order. The
 * filter is a chain of independent tests, and a row passes when none rejects it.
 */
#include "engine/realtime_product/explanation.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "base/total_order.h"
#include "chinese/pinyin/keys.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::realtime_product {

std::strong_ordering Explanation::compare(const Explanation& a, const Explanation& b) {
  // The arguments are swapped so that the higher score compares as less: 0.9 against 0.4 gives
  // less.
  if (const auto order = total_order(b.rank_score, a.rank_score); order != 0) return order;
  const auto* sentence_a = std::get_if<SentenceOrigin>(&a.origin);
  const auto* sentence_b = std::get_if<SentenceOrigin>(&b.origin);
  if ((sentence_a != nullptr) != (sentence_b != nullptr))
    return sentence_a != nullptr ? std::strong_ordering::less : std::strong_ordering::greater;
  if (sentence_a == nullptr)
    return std::get<WholeOrigin>(a.origin).first_index <=> std::get<WholeOrigin>(b.origin).first_index;
  if (const auto order = sentence_a->mode_class <=> sentence_b->mode_class; order != 0) return order;
  return std::lexicographical_compare_three_way(sentence_a->path.begin(), sentence_a->path.end(),
                                                sentence_b->path.begin(), sentence_b->path.end());
}

void sort_explanations(std::vector<Explanation>& explanations) {
  std::vector<std::size_t> order(explanations.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Explanation::before(explanations[a], explanations[b]);
  });
  std::vector<Explanation> sorted;
  sorted.reserve(explanations.size());
  // Each index occurs once in the order, so no row is read after it has been moved from.
  for (const std::size_t i : order) sorted.push_back(std::move(explanations[i]));
  explanations = std::move(sorted);
}

bool Explanation::matches(const zh_realtime::CompleteFilter& filter, std::uint32_t layout) const {
  const bool swapped = (flags & zh_realtime::kSwappedFlag) != 0;
  if (filter.admission != zh_realtime::kAdmitAny &&
      (filter.admission == zh_realtime::kAdmitSwapped) != swapped)
    return false;
  if (filter.exclude_edited && (flags & (zh_realtime::kSwappedFlag | zh_realtime::kCorrectedFlag)) != 0)
    return false;
  if (filter.word && candidate.w != *filter.word) return false;
  if (filter.excluded.contains(candidate.w)) return false;
  // A row under the floor still passes when its word is on the admitted list, and a floor without
  // such a list rejects nothing.
  if (filter.floor && filter.floor->admitted && rank_score < filter.floor->value &&
      !filter.floor->admitted->contains(candidate.w))
    return false;
  // A row without a spelling can't match any keys; otherwise apostrophes go first, so xi'an is
  // compared as xian.
  if (filter.keys) {
    if (!candidate.p) return false;
    std::string spelling = *candidate.p;
    std::erase(spelling, '\'');
    if (pinyin::keys_of(spelling, layout) != *filter.keys) return false;
  }
  return true;
}

}  // namespace ime::realtime_product
