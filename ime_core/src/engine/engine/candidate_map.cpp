/*
 * Ranks scored words and holds the map that collects them during a query. The rows are views, so
 * to_candidates must copy them before the map that owns their texts is destroyed.
 */
#include "engine/engine/candidate_map.h"

#include <algorithm>

namespace ime::engine {

void keep_best(std::vector<ScoredView>& rows, std::size_t count) {
  const auto by_rank = ranks_before<std::string_view>;
  if (count < rows.size()) {
    // With 500 rows and a count of 10, only the best ten are put in order.
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count), rows.end(), by_rank);
    rows.resize(count);
  } else {
    std::sort(rows.begin(), rows.end(), by_rank);
  }
}

CandidateList to_candidates(const std::vector<ScoredView>& rows) {
  CandidateList out;
  out.reserve(rows.size());
  for (const auto& [word, score] : rows) out.emplace_back(std::string(word), score);
  return out;
}

CandidateMap::Entry& CandidateMap::set(std::string_view word, double score) {
  Entry& entry = scores_[word];
  entry.score = score;
  return entry;
}

CandidateMap::Entry& CandidateMap::raise(std::string_view word, double score) {
  // A new word starts at 0, so a negative or NaN score leaves it there.
  Entry& entry = scores_[word];
  if (score > entry.score) entry.score = score;
  return entry;
}

CandidateMap::Entry& CandidateMap::add(std::string_view word) { return scores_[word]; }

std::string_view CandidateMap::own(std::string_view word) {
  // Reusing the stored key avoids a second copy of a text already on the map.
  if (const auto found = scores_.find(word); found != scores_.end()) return found->first;
  return owned_.emplace_back(word);
}

std::vector<ScoredView> CandidateMap::rows() const {
  std::vector<ScoredView> out;
  out.reserve(scores_.size());
  for (const auto& [word, entry] : scores_) out.emplace_back(word, entry.score);
  return out;
}

}  // namespace ime::engine
