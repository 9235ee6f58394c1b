/*
 * Builds small search graphs from hand-written arcs and score intervals, so that a test can work
 * out the expected bounds itself. A test makes arcs with arc, gives them ordinals with numbered,
 * and passes them to GraphFixture::build, which assembles the score bounds and returns the result
 * of Graph::create, errors included.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "certified/proof_recent/query_bounds.h"
#include "certified/proof_recent/recent_source.h"
#include "certified/proof_search/arc.h"
#include "certified/proof_search/graph.h"

namespace ime::proof_search::testing {

// An arc whose ordinal is its place in the list it is put in.
inline Arc arc(std::uint64_t start, std::uint64_t end, std::uint32_t word, double bonus = 0,
               std::uint8_t flags = 0, std::uint8_t mode = 0) {
  Arc a;
  a.start = start;
  a.end = end;
  a.word = word;
  // Graph creation refuses an arc with empty text, so the word number supplies one.
  a.text = "w" + std::to_string(word);
  a.bonus = bonus;
  a.flags = flags;
  a.mode = mode;
  return a;
}

inline std::vector<Arc> numbered(std::vector<Arc> arcs) {
  for (std::size_t i = 0; i < arcs.size(); ++i) arcs[i].ordinal = i;
  return arcs;
}

// Hand-made bounds over a few words: word w has the complete interval
// (-3 - w, -1 - w / 10) and prior 0.1 + w / 100; overrides are given per
// test and widen the global intervals as needed.
class GraphFixture {
 public:
  explicit GraphFixture(std::uint32_t words = 4) : words_(words) {
    std::vector<double> prior;
    for (std::uint32_t w = 0; w < words; ++w) prior.push_back(0.1 + w / 100.0);
    source_ = std::make_unique<proof_recent::RecentSource>(
        *proof_recent::RecentSource::create(prior, 0xFFFFFFFE, {}, nullptr));
  }

  // Word 2, for example, gets (-5, -1.2). Tests call this to compute the bounds they expect.
  static proof_recent::ScoreInterval complete(std::uint32_t word) {
    return {-3.0 - word, -1.0 - word / 10.0};
  }

  Result<Graph> build(std::uint64_t n, std::vector<Arc> arcs,
                      std::map<proof_recent::ContextWord, proof_recent::ScoreInterval> overrides = {},
                      std::uint8_t mode_mask = 3, std::optional<std::uint32_t> start_context = std::nullopt,
                      const ImeQueryToken* token = nullptr) const {
    proof_recent::ScoreBounds bounds;
    for (std::uint32_t w = 0; w < words_; ++w) {
      bounds.defaults[w] = complete(w);
      bounds.enclose_global(w, complete(w).lo, complete(w).hi);
    }
    // The key is (context word, scored word), so the override {0, 1} -> (-2, 0) widens the global
    // interval of word 1 from (-4, -1.1) to (-4, 0). This must run before the overrides are moved
    // away below.
    for (const auto& [key, interval] : overrides) bounds.enclose_global(key.second, interval.lo, interval.hi);
    bounds.overrides = std::move(overrides);
    // Two evaluations per interval, one for each end. The sizes are read from bounds, so the
    // overrides must already be in place.
    bounds.log_evaluations = 2 * (bounds.defaults.size() + bounds.overrides.size());
    IME_TRY_ASSIGN(query, proof_recent::QueryBounds::create(*source_, std::move(bounds), nullptr));
    // The token goes to Graph::create alone, so a cancelled build is stopped there and not while
    // the query bounds are made.
    return Graph::create(n, 77, std::move(arcs), mode_mask, std::move(query), start_context, token);
  }

 private:
  std::uint32_t words_;
  std::unique_ptr<proof_recent::RecentSource> source_;
};

}  // namespace ime::proof_search::testing
