/*
 * Turns the corpus's counted word pairs into the ranked bigram rows of a lexicon and words the
 * notes about them. pair_rows respells, merges, filters, sorts and cuts, in that order; pairs_note
 * then reads its result, so it needs the rows still in place.
 */
#include "word_pairs.h"

#include <algorithm>
#include <map>
#include <set>

namespace tolv::langdata {

PairRows pair_rows(const WordPairs& pairs,
                   const std::function<std::optional<std::string>(const std::string&)>& spell) {
  // Counts are summed by spelling before the minimum applies: two variants seen once each that
  // spell alike reach 2 and stay.
  std::map<std::pair<std::string, std::string>, std::uint64_t> spelled;
  for (const auto& [pair, count] : pairs) {
    auto first = spell(pair.first);
    if (!first) continue;
    auto second = spell(pair.second);
    if (!second) continue;
    spelled[{std::move(*first), std::move(*second)}] += count;
  }
  std::vector<std::pair<std::pair<std::string, std::string>, std::uint64_t>> ranked;
  for (auto& entry : spelled)
    if (entry.second >= kMinPairCount) ranked.push_back(std::move(entry));
  // Equal counts keep the map's order, by first word and then second, so the cut below picks the
  // same pairs on every run.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (ranked.size() > kMaxPairs) ranked.resize(kMaxPairs);
  PairRows result;
  std::set<std::string> contexts;
  result.rows.reserve(ranked.size());
  for (auto& [pair, count] : ranked) {
    // Must come before the move below empties pair.first.
    contexts.insert(pair.first);
    // A plain narrowing would wrap, turning a count of 2^32 into 0.
    const auto value = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
    result.rows.push_back({std::move(pair.first), std::move(pair.second), value});
  }
  result.contexts = contexts.size();
  return result;
}

std::string pairs_note(const PairRows& pairs) {
  return std::to_string(pairs.rows.size()) + " word pairs after " + std::to_string(pairs.contexts) + " words";
}

std::string pairs_record_note() {
  return "Word pairs: two lexicon words one after the other in the texts the weights count, with nothing but "
         "white space between them (a mark parts them), as bigram rows of how often; pairs seen fewer than " +
         std::to_string(kMinPairCount) + " times are left out, at most " + std::to_string(kMaxPairs) +
         " are kept, the most used first. The held-out texts give none.";
}

}  // namespace tolv::langdata
