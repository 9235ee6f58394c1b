#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "certified/zh_prediction/exact/proof.h"
#include "certified/zh_prediction/kernel/kernel_stats.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/scaled/bound.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/search/search_counters.h"

namespace ime::zh_prediction::search {

// A legal surface the search generated.
struct Candidate {
  std::string surface;              // UTF-8
  std::vector<std::string> tokens;  // its tokens after the host, filled once accepted
  scaled::Interval probability;     // the node's mass
  scaled::Interval utility;         // mass × characters
};

// Why a candidate was accepted in its place.
struct Certificate {
  // The heap's top bound at acceptance: nothing unexplored could gain more.
  // Absent when the tree was exhausted.
  std::optional<scaled::Bound> frontier;
  // Absent when intervals alone proved the choice.
  std::optional<exact::Proof> proof;
  std::string surface;
  scaled::Interval gain;  // the marginal gain at acceptance
};

enum class Outcome { kRunning, kComplete, kBudgetExceeded, kCancelled, kNumericallyUnproven, kFailed };

// "running", "complete", "budget_exceeded", "cancelled",
// "numerically_unproven" or "failed".
std::string_view outcome_name(Outcome outcome);
// The outcome a failure text ends a search with.
Outcome outcome_of_failure(std::string_view failure);

struct SearchStatistics {
  // Its limit is the search's exact bit limit; its elapsed time is the
  // whole search's.
  numeric::ExactStats exact;
  kernel::KernelStats kernel;
  SearchCounters search;
};

// Everything a search leaves behind. What was accepted before a failure
// stays.
struct SearchReport {
  Outcome outcome = Outcome::kRunning;
  std::vector<Candidate> candidates;      // accepted, best first
  std::vector<Certificate> certificates;  // one per candidate
  std::optional<std::string> failure;
  // Meaningful only when complete: a further legal surface exists.
  bool has_more = false;
  SearchStatistics statistics;
};

}  // namespace ime::zh_prediction::search
