#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/envelope.h"

namespace ime::proof_recent {

// A word under a context; an absent context sorts before every present one.
using ContextWord = std::pair<std::optional<std::uint32_t>, std::uint32_t>;

// A certified interval of natural-log scores.
struct ScoreInterval {
  double lo = 0;
  double hi = 0;

  friend bool operator==(const ScoreInterval&, const ScoreInterval&) = default;
};

// What is known of one query's word scores: a default interval per word, the
// intervals of (context, word) pairs that override it, and per word a global
// interval that holds all the others.
struct ScoreBounds {
  std::map<std::uint32_t, ScoreInterval> defaults;
  std::map<ContextWord, ScoreInterval> overrides;
  std::map<std::uint32_t, ScoreInterval> global;
  // Logarithms evaluated while building, two per interval.
  std::uint64_t log_evaluations = 0;

  // Widens the word's global interval to hold [lo, hi], or inserts it; a NaN
  // end takes the other value.
  void enclose_global(std::uint32_t word, double lo, double hi);
};

// The same three maps as probability upper bounds of a complete vocabulary.
struct ProbabilityBounds {
  std::map<std::uint32_t, double> defaults;
  std::map<ContextWord, double> recent;
  std::map<std::uint32_t, double> global;

  // Validates every map first, then turns each probability p into the log
  // interval from ln floor (rounded down) to ln max(floor, p) (rounded up).
  Result<ScoreBounds> into_scores(double floor, const proof_numeric::Envelope& envelope,
                                  const ImeQueryToken* token) &&;
};

}  // namespace ime::proof_recent
