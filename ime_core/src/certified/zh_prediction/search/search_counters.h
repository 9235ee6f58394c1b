#pragma once

#include <cstdint>

namespace ime::zh_prediction::search {

// Diagnostic counters of one prediction search. Each saturates at the largest
// unsigned 64-bit value.
struct SearchCounters {
  // Observed children that fit and carry weight, counted as bundles are made.
  std::uint64_t children_at_creation = 0;
  // Observed children tried against a bundle's window while refilling it.
  std::uint64_t window_probes = 0;
  // Entries of static lists walked, skipped ones included.
  std::uint64_t static_entries_scanned = 0;
  std::uint64_t observed_pops = 0;
  std::uint64_t static_pops = 0;
};

}  // namespace ime::zh_prediction::search
