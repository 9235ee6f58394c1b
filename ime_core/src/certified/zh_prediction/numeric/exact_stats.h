#pragma once

#include <cstdint>
#include <optional>

#include "base/nanoseconds.h"

namespace ime::zh_prediction::numeric {

// The exact-bit budget and the statistics of one prediction's exact work.
// The prediction run owns it and lends it to every `Arithmetic` it makes;
// counters and `max_bits` only grow, and count begun work, not finished work.
struct ExactStats {
  // The largest bit length any admitted step may need; absent: unlimited.
  std::optional<std::uint64_t> max_bits_limit;
  Nanoseconds elapsed_nanoseconds = 0;  // kept by the prediction run
  std::uint64_t arithmetic_ops = 0;     // rational plus, subtract and times begun
  std::uint64_t gcd_ops = 0;
  std::uint64_t comparisons = 0;   // rational compare and compare_bound begun
  std::uint64_t max_bits = 0;      // largest bit demand admitted so far
  std::uint64_t root_replays = 0;  // exact points of the kernel begun
  std::uint64_t prefix_cache_hits = 0;
  std::uint64_t prefix_cache_entries = 0;
  std::uint64_t q_cache_hits = 0;
  std::uint64_t q_cache_entries = 0;  // size of the exact q cache after its last insertion
  std::uint64_t refinements = 0;
};

}  // namespace ime::zh_prediction::numeric
