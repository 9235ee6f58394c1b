#pragma once

#include <cstdint>

#include "base/nanoseconds.h"

namespace ime::zh_prediction::search {

// Diagnostic counters of one prediction search. Each count saturates at the
// largest unsigned 64-bit value; byte counts are the capacity reserved.
struct SearchCounters {
  std::uint64_t heap_pops = 0;        // entries popped for expansion
  std::uint64_t refresh_pops = 0;     // stale bundle entries popped to settle them
  std::uint64_t nodes_generated = 0;  // tree nodes below the root
  std::uint64_t expansions = 0;       // root or node entries whose children were enumerated
  std::uint64_t summaries = 0;
  std::uint64_t candidates_generated = 0;
  std::uint64_t gain_evaluations = 0;
  std::uint64_t interval_comparisons = 0;  // one per key examined
  std::uint64_t unproven_comparisons = 0;
  std::uint64_t exact_steps = 0;
  Nanoseconds exact_ns = 0;
  std::uint64_t bundles_created = 0;
  std::uint64_t bundles_retired = 0;
  std::uint64_t max_alive_bundles = 0;
  // Observed children that fit and carry weight, counted as bundles are made.
  std::uint64_t children_at_creation = 0;
  // Observed children tried against a bundle's window while refilling it.
  std::uint64_t window_probes = 0;
  // Entries of static lists walked, skipped ones included.
  std::uint64_t static_entries_scanned = 0;
  std::uint64_t observed_pops = 0;
  std::uint64_t static_pops = 0;
  std::uint64_t root_cache_hits = 0;
  std::uint64_t node_bytes = 0;
  std::uint64_t peak_node_bytes = 0;
  std::uint64_t heap_bytes = 0;
  std::uint64_t peak_heap_bytes = 0;
  std::uint64_t bundle_bytes = 0;
  std::uint64_t peak_bundle_bytes = 0;
};

}  // namespace ime::zh_prediction::search
