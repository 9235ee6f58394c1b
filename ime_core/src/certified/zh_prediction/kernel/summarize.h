#pragma once

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_source.h"
#include "certified/zh_prediction/kernel/kernel_stats.h"
#include "certified/zh_prediction/scaled/bound.h"

namespace ime::zh_prediction::kernel {

// What the search asks of a host without building its root.
struct Summary {
  // An upper bound of the largest probability of one next character after
  // the host; zero when the total mass is zero.
  scaled::Bound next_character_bound;
  // A vocabulary word ends exactly at the end of the run after the last reset.
  bool at_boundary = false;
};

// The summary of the host over the same lattice as `prepare`, with the
// source's cheap factor bounds: each state contributes at most the mass of
// its best next character, so the sum bounds every single character. The
// observation goes back into the slot only on success.
Result<Summary> summarize(KernelSource& source, const Host& host, KernelStats& stats,
                          const ImeQueryToken* token);

}  // namespace ime::zh_prediction::kernel
