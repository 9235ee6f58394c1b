#pragma once

#include <cstddef>
#include <optional>

#include "base/result.h"
#include "certified/zh_prediction/kernel/kernel_stats.h"
#include "certified/zh_prediction/kernel/lattice.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/projection.h"

namespace ime::zh_prediction::kernel {

class KernelSource;

// The unnormalised next-character masses at the end of a finished lattice.
template <class N>
struct RootSums {
  // Held characters with their complete mass; any other character has
  // exactly unigram_scale × (its first-character frequency) / T.
  numeric::Projection<N> projection;
  N total;          // the mass of all continuations
  N unigram_scale;  // the weight of the whole-vocabulary unigram part
  std::size_t anchor = 0;
  bool at_boundary = false;  // a word ends exactly at the end of the run after the last reset
};

// Sums the end states (a word ends at the run's end) and the partial
// positions from the anchor on (the run ends inside a word being typed).
// With a requested character every projection holds that character alone.
// Counts the prepare statistics of the sums.
template <class N>
Result<RootSums<N>> root_sums(KernelSource& source, const Lattice<N>& lattice,
                              std::optional<char32_t> requested, KernelStats& stats,
                              numeric::Arithmetic& arithmetic);

}  // namespace ime::zh_prediction::kernel
