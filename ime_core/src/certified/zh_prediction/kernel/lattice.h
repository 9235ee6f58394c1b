#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_scalar.h"
#include "certified/zh_prediction/kernel/kernel_stats.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/source/word_id.h"

namespace ime::zh_prediction::kernel {

class KernelSource;

// A lattice state: (previous word or none, last word).
using State = source::Context;

// Forward masses of the states ending at one position, in state order.
template <class N>
using StateMap = std::map<State, N>;

// The forward pass over the character positions of one Chinese run: every
// state carries the summed probability of all segmentations of the run's
// first characters into vocabulary words that end with its two words. Where
// no segmentation explains a stretch, the pass restarts from one state
// without context (a reset) at that position, its new anchor.
template <class N>
struct Lattice {
  std::string text;                     // the run
  std::vector<std::size_t> bounds;      // byte offset of each position (n + 1)
  std::vector<std::uint64_t> evidence;  // evidence id of each position
  std::vector<StateMap<N>> masses;      // states ending at each position
  std::vector<std::size_t> anchors;     // the last reset at or before each position
  bool bos = false;                     // effective beginning of sentence
  bool after_digit = false;

  std::size_t last_position() const { return bounds.size() - 1; }
  // The run from position p to its end.
  std::string_view remainder(std::size_t p) const { return std::string_view(text).substr(bounds[p]); }
};

// The interval lattice the source keeps between calls for reuse.
using Observation = Lattice<scaled::Interval>;

// What a lattice is computed for: the host's trailing Chinese run, whether
// that run begins a sentence and whether it follows a digit.
struct LatticeInput {
  std::string run;
  bool bos = false;
  bool after_digit = false;

  static LatticeInput of(const Host& host);
};

// The interval lattice of the input, counting the lattice statistics. The
// observation the caller took out of the source's slot is reused up to the
// longest common prefix of the runs when its two flags match; the caller
// puts the result back once its own work succeeded, so any failure leaves
// the slot empty.
Result<Observation> interval_lattice(KernelSource& source, std::optional<Observation> cached,
                                     const LatticeInput& input, KernelStats& stats,
                                     const ImeQueryToken* token);

// The exact lattice of the input, always from position 0 and without
// touching the slot. Resets fall where the interval lattice puts them (the
// reset test reads interval buckets); the maps before a reset are emptied,
// since nothing reads them again.
Result<Lattice<numeric::Rational>> exact_lattice(KernelSource& source, const LatticeInput& input,
                                                 QCache& cache, numeric::Arithmetic& arithmetic);

}  // namespace ime::zh_prediction::kernel
