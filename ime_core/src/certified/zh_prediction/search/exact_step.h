#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "certified/zh_prediction/exact/character_source.h"
#include "certified/zh_prediction/exact/evaluator.h"
#include "certified/zh_prediction/exact/proof.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/scaled/bound.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/search/search_counters.h"
#include "certified/zh_prediction/search/search_report.h"

namespace ime::zh_prediction::search {

// A generated candidate not yet accepted, with its current marginal gain.
struct Listed {
  const Candidate* candidate;
  scaled::Interval gain;
};

// The candidate the exact step chose, by its place in the list, and why.
struct ExactChoice {
  std::size_t listed;
  exact::Proof proof;
};

// Chooses the best listed candidate where intervals could not: a tournament
// in list order that asks the evaluator only about pairs the intervals leave
// open, then the winner's exact rank. With a frontier the winner is taken
// only when its exact gain is strictly above it, since something unexplored
// could otherwise match it; none means "expand further". Timed and counted.
Result<std::optional<ExactChoice>> run(std::span<const Listed> listed, exact::Evaluator& evaluator,
                                       exact::CharacterSource& characters, const kernel::Host& host,
                                       std::span<const std::string> accepted,
                                       const std::optional<scaled::Bound>& frontier,
                                       numeric::Arithmetic& arithmetic, SearchCounters& counters);

}  // namespace ime::zh_prediction::search
