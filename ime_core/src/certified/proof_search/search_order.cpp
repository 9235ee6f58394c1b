/*
 * Defines the reporting order of complete paths and writes a search's counters out as JSON.
 */
#include "certified/proof_search/search_order.h"

#include "certified/proof_numeric/counter_json.h"

namespace ime::proof_search {

// The result "less" means that a is reported before b, so sorting in ascending order puts the best
// score first. Score 2.0 ranks ahead of 1.5.
std::strong_ordering rank(const CompletePath& a, const CompletePath& b) {
  if (a.score > b.score) return std::strong_ordering::less;
  if (a.score < b.score) return std::strong_ordering::greater;
  // Equal scores fall back to lexicographic order, so {1, 4} precedes {1, 4, 7}, and both precede
  // {2}.
  return a.path <=> b.path;
}

std::string Metrics::json() const {
  return proof_numeric::CounterJson()
      .add("J", J)
      .add("F", F)
      .add("prefix_expansions", prefix_expansions)
      .add("pending_arcs_created", pending_arcs_created)
      .add("complete_paths_seen", complete_paths_seen)
      .add("bound_evaluations", bound_evaluations)
      .add("facts_states", facts_states)
      .add("facts_arc_checks", facts_arc_checks)
      .add("heap_pops", heap_pops)
      .add("bundle_expansions", bundle_expansions)
      .add("bundle_items_created", bundle_items_created)
      .add("range_queries", range_queries)
      .add("range_binary_comparisons", range_binary_comparisons)
      .add("range_nodes_read", range_nodes_read)
      .add("range_field_max_operations", range_field_max_operations)
      .finish();
}

}  // namespace ime::proof_search
