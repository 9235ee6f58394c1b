#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ime::engine {

// A candidate: a word and its score, higher better.
using ScoredWord = std::pair<std::string, double>;
using CandidateList = std::vector<ScoredWord>;
// The same over a text that some table or map owns.
using ScoredView = std::pair<std::string_view, double>;

// The order of every candidate list: score descending, equal scores by the
// word's bytes ascending. A NaN score ranks below every number so that the
// order stays a strict weak one.
template <class Text>
bool ranks_before(const std::pair<Text, double>& a, const std::pair<Text, double>& b) {
  const bool a_nan = a.second != a.second;
  const bool b_nan = b.second != b.second;
  if (a_nan != b_nan) return b_nan;
  if (!a_nan && a.second != b.second) return a.second > b.second;
  return a.first < b.first;
}

// Sorts the first `count` rows of the whole list in `ranks_before` order into
// place and drops the others; only the kept rows are sorted.
void keep_best(std::vector<ScoredView>& rows, std::size_t count);

// Owning copies of the rows.
CandidateList to_candidates(const std::vector<ScoredView>& rows);

// A set of views whose texts outlive it.
using ViewSet = std::unordered_set<std::string_view>;

// Word -> score of one query. Words are views: lexicon words point into the
// lexicon, and a text the map must own is copied into storage that lives as
// long as the map, so that scoring a lexicon word never allocates its text.
// Not copied or moved: the views point into the map's own storage.
class CandidateMap {
 public:
  CandidateMap() = default;
  CandidateMap(const CandidateMap&) = delete;
  CandidateMap& operator=(const CandidateMap&) = delete;

  // Each verb returns the stored key, which views the word for as long as
  // the map lives (also after the word is erased).
  // Insert or overwrite.
  std::string_view set(std::string_view word, double score);
  // Insert 0 when absent, then keep the new score only when it is larger.
  std::string_view raise(std::string_view word, double score);
  // Insert 0 when absent; a present word keeps its score.
  std::string_view add(std::string_view word);
  // The same for a word whose text the map must own (a built word, or one
  // from a list that goes away).
  std::string_view set_owned(std::string_view word, double score) { return set(own(word), score); }
  std::string_view raise_owned(std::string_view word, double score) { return raise(own(word), score); }
  std::string_view add_owned(std::string_view word) { return add(own(word)); }

  void erase(std::string_view word) { scores_.erase(word); }
  bool contains(std::string_view word) const { return scores_.contains(word); }
  std::optional<double> score_of(std::string_view word) const {
    const auto found = scores_.find(word);
    return found == scores_.end() ? std::nullopt : std::optional<double>(found->second);
  }
  bool empty() const { return scores_.empty(); }
  auto begin() const { return scores_.begin(); }
  auto end() const { return scores_.end(); }

  // Rows of every entry, unsorted; they view the map's texts.
  std::vector<ScoredView> rows() const;

 private:
  std::string_view own(std::string_view word);

  std::unordered_map<std::string_view, double> scores_;
  // Stable addresses for the owned texts.
  std::deque<std::string> owned_;
};

}  // namespace ime::engine
