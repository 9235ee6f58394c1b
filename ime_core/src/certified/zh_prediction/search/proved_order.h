#pragma once

#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/search/search_counters.h"
#include "certified/zh_prediction/search/search_report.h"

namespace ime::zh_prediction::search {

// What intervals alone say about the order of two candidates. kGreater: the
// left one ranks above.
enum class ProvedOrder { kGreater, kEqual, kLess, kUnproven };

// Orders by gain, then utility, then probability, each decided only when
// the intervals are disjoint or both the same point; three equal points
// fall back to the surfaces, the byte-wise smaller ranking higher, as the
// exact order does. Counts each key examined and each unproven answer.
ProvedOrder proved_order(const Candidate& a, const scaled::Interval& gain_a, const Candidate& b,
                         const scaled::Interval& gain_b, SearchCounters& counters);

}  // namespace ime::zh_prediction::search
