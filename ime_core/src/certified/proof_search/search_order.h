#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

// The orderings and counters of a best-first search over a certified graph.
namespace ime::proof_search {

// A path from position 0 to the end: its arc ordinals and its score.
struct CompletePath {
  std::vector<std::uint64_t> path;
  double score = 0;
};

// The order in which complete paths are reported: higher scores first, then
// the paths by their ordinals, the shorter first. Scores must not be NaN.
std::strong_ordering rank(const CompletePath& a, const CompletePath& b);

// An entry of a search's max-priority queue.
template <class Payload>
struct Item {
  Payload payload;
  double priority = 0;
  std::uint64_t sequence = 0;  // order of creation

  // By priority; of equal priorities the earlier created is the greater, so
  // that it leaves a max-priority queue first. Priorities must not be NaN.
  friend std::strong_ordering operator<=>(const Item& a, const Item& b) {
    if (a.priority < b.priority) return std::strong_ordering::less;
    if (a.priority > b.priority) return std::strong_ordering::greater;
    return b.sequence <=> a.sequence;
  }
  friend bool operator==(const Item& a, const Item& b) { return (a <=> b) == 0; }
};

// The counters of one search; what J and F count is the search's own.
struct Metrics {
  std::uint64_t J = 0;
  std::uint64_t F = 0;
  std::uint64_t prefix_expansions = 0;
  std::uint64_t pending_arcs_created = 0;
  std::uint64_t complete_paths_seen = 0;
  std::uint64_t bound_evaluations = 0;
  std::uint64_t facts_states = 0;
  std::uint64_t facts_arc_checks = 0;
  std::uint64_t heap_pops = 0;
  std::uint64_t bundle_expansions = 0;
  std::uint64_t bundle_items_created = 0;
  std::uint64_t range_queries = 0;
  std::uint64_t range_binary_comparisons = 0;
  std::uint64_t range_nodes_read = 0;
  std::uint64_t range_field_max_operations = 0;

  // The fifteen counters as one JSON object, in declaration order.
  std::string json() const;
};

}  // namespace ime::proof_search
