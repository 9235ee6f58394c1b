#pragma once

#include <cstdint>
#include <map>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_recent/recent_source.h"
#include "certified/proof_recent/score_bounds.h"

namespace ime::proof_recent {

// The validated score intervals of one query, with the recent source they
// were derived from. The source is borrowed and must outlive the bounds.
class QueryBounds {
 public:
  // Checks that every interval is finite and ordered and lies inside its
  // word's global interval, and that defaults and globals name the same
  // words; the global map is dropped afterwards.
  static Result<QueryBounds> create(const RecentSource& source, ScoreBounds bounds,
                                    const ImeQueryToken* token);

  const RecentSource& source() const { return *source_; }
  // The complete interval of every word: its score in any context.
  const std::map<std::uint32_t, ScoreInterval>& defaults() const { return defaults_; }
  // Intervals that depend on the previous word.
  const std::map<ContextWord, ScoreInterval>& overrides() const { return overrides_; }
  std::uint64_t log_evaluations() const { return log_evaluations_; }

  // Hands the overrides on; the bounds keep an empty map.
  std::map<ContextWord, ScoreInterval> take_overrides() { return std::move(overrides_); }

 private:
  QueryBounds(const RecentSource& source, ScoreBounds bounds);

  const RecentSource* source_;
  std::map<std::uint32_t, ScoreInterval> defaults_;
  std::map<ContextWord, ScoreInterval> overrides_;
  std::uint64_t log_evaluations_;
};

}  // namespace ime::proof_recent
