#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_recent/recent_source.h"

namespace ime::proof_recent {

// Builds a RecentSource row by row, for callers whose records already come
// grouped by context in increasing context order. Only the words recorded in
// the open row are touched and reset when it closes, so a row costs its own
// records, not the vocabulary.
class GroupedRecentSource {
 public:
  // The two byte counts are the caller's own index memory, reported in the
  // statistics.
  static Result<GroupedRecentSource> create(std::vector<double> prior, std::uint32_t default_context,
                                            std::uint64_t index_capacity_bytes,
                                            std::uint64_t index_build_capacity_bytes,
                                            const ImeQueryToken* token);

  // word < V.
  double prior(std::uint32_t word) const { return source_.prior_[word]; }
  // One record of the open row; values at or below the prior are only counted.
  Status record(std::uint32_t word, double value);
  // Closes the open row under `context`, which must exceed the last row's.
  // A row without any raised word is no row and is not ordered.
  Status finish_row(std::uint32_t context, const ImeQueryToken* token);
  // The finished source; the builder is used up even when this fails.
  Result<RecentSource> finish(const ImeQueryToken* token) &&;

 private:
  GroupedRecentSource(RecentSource source, std::vector<double> scratch);

  RecentSource source_;
  std::chrono::steady_clock::time_point start_;
  // Per word the open row's largest value, the prior when untouched.
  std::vector<double> scratch_;
  std::vector<std::uint32_t> touched_;
};

}  // namespace ime::proof_recent
