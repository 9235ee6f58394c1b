#pragma once

#include <cstdint>

#include "base/nanoseconds.h"

namespace ime::zh_prediction::kernel {

// Counters of the prediction kernel, kept by the caller across calls. The
// lattice rows are written by every function that runs the forward pass
// with statistics (prepare and summarize).
struct KernelStats {
  Nanoseconds prepare_ns = 0;     // prepare: elapsed time, added on every exit
  Nanoseconds new_tokens_ns = 0;  // new_tokens: elapsed time, added on every exit
  std::uint64_t prepare_calls = 0;
  std::uint64_t positions = 0;            // lattice: positions recomputed
  std::uint64_t span_starts = 0;          // lattice: (start, end) pairs whose start holds states
  std::uint64_t transitions = 0;          // lattice: (state, word) pairs tried; prepare: end states
  std::uint64_t live_transitions = 0;     // lattice: transitions of non-zero probability
  std::uint64_t continuation_checks = 0;  // lattice: states of reset tests; prepare: partial states
  std::uint64_t continuation_items = 0;   // lattice: buckets returned; prepare: partial projection entries
  std::uint64_t partial_unigram_states = 0;
  std::uint64_t partial_unigram_adds = 0;
  std::uint64_t max_position_states = 0;
  std::uint64_t max_window_states = 0;  // states from the anchor to the current position
  std::uint64_t max_partial_states = 0;
  std::uint64_t resets = 0;
  std::uint64_t support_characters = 0;
  std::uint64_t end_states = 0;
  std::uint64_t explicit_characters = 0;
};

}  // namespace ime::zh_prediction::kernel
