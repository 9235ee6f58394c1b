#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/nanoseconds.h"
#include "certified/proof_recent/recent_source.h"
#include "certified/proof_recent/score_bounds.h"

namespace ime::proof_source_bounds {

// The engine's upper bounds of next-word probabilities over its whole
// language model, with what it took to build them.
struct SourceBounds {
  proof_recent::RecentSource recent;
  Nanoseconds prepare_ns = 0;
  std::uint64_t bi_rows = 0;
  std::uint64_t tri_rows = 0;
  std::uint64_t coefficients = 0;

  // One JSON object without white space; "source_unigrams" is the length of
  // the recent source's prior and "recent" its own statistics.
  std::string json() const;
};

// The context of a query whose signed score bounds are asked for: the
// previous word's id and the previous word as the caller wrote it.
struct SignedQueryContext {
  std::optional<std::uint32_t> context;
  std::optional<std::string> previous_text;
};

// Score intervals of a query's words with the signed personal weights, and
// the statistics of their making: {"signed_bound_ns", "signed_query_pair_entries",
// "query_distinct_words"}.
struct SignedScoreBounds {
  proof_recent::ScoreBounds bounds;
  std::string statistics;
};

}  // namespace ime::proof_source_bounds
