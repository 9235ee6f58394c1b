#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Word -> score of one query. Words are views: lexicon words point into the
// lexicon, and a text the map must own is copied into storage that lives as
// long as the map, so that scoring a lexicon word never allocates its text.
// Not copied or moved: the views point into the map's own storage.
class CandidateMap {
 public:
  // Room for the words of a typical query, so that inserting them does not
  // rehash.
  CandidateMap() { scores_.reserve(kExpectedWords); }
  CandidateMap(const CandidateMap&) = delete;
  CandidateMap& operator=(const CandidateMap&) = delete;

  // A word's score and the marks a query gives it.
  struct Entry {
    double score = 0.0;
    std::uint8_t marks = 0;
    // The lexicon word's unigram count, for the stages that found it by id.
    std::uint32_t weight = 0;
  };

  // Each verb returns the word's entry, valid until the next change.
  // Insert or overwrite the score.
  Entry& set(std::string_view word, double score);
  // Insert 0 when absent, then keep the new score only when it is larger.
  Entry& raise(std::string_view word, double score);
  // Insert 0 when absent; a present word keeps its score.
  Entry& add(std::string_view word);
  // The same for a word whose text the map must own (a built word, or one
  // from a list that goes away).
  Entry& set_owned(std::string_view word, double score) { return set(own(word), score); }
  Entry& raise_owned(std::string_view word, double score) { return raise(own(word), score); }
  Entry& add_owned(std::string_view word) { return add(own(word)); }

  void erase(std::string_view word) { scores_.erase(word); }
  // Drops every word the predicate holds for.
  template <class Predicate>
  void erase_if(Predicate&& drop) {
    std::erase_if(scores_, [&](const auto& entry) { return drop(entry.first); });
  }
  // Replaces every score by `change(word, score)`; the words stay, and so
  // does the order they are visited in.
  template <class Change>
  void update_scores(Change&& change) {
    for (auto& [word, entry] : scores_) entry.score = change(word, entry.score);
  }
  bool contains(std::string_view word) const { return scores_.contains(word); }
  std::optional<double> score_of(std::string_view word) const {
    const auto found = scores_.find(word);
    return found == scores_.end() ? std::nullopt : std::optional<double>(found->second.score);
  }
  bool empty() const { return scores_.empty(); }
  std::size_t size() const { return scores_.size(); }
  auto begin() const { return scores_.begin(); }
  auto end() const { return scores_.end(); }

  // Rows of every entry, unsorted; they view the map's texts.
  std::vector<ScoredView> rows() const;

 private:
  static constexpr std::size_t kArenaStart = 64 * 1024;
  static constexpr std::size_t kExpectedWords = 64;

  std::string_view own(std::string_view word);

  // One query inserts hundreds of words: their nodes come from an arena that
  // is released whole with the map, not one by one.
  std::pmr::monotonic_buffer_resource arena_{kArenaStart};
  std::pmr::unordered_map<std::string_view, Entry> scores_{&arena_};
  // Stable addresses for the owned texts.
  std::pmr::deque<std::pmr::string> owned_{&arena_};
};

}  // namespace ime::engine
