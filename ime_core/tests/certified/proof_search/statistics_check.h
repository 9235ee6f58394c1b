/*
 * Checks a graph's JSON statistics against counts taken from the graph's own containers. Counts
 * are compared for equality, while most capacities are compared from below, since a container may
 * reserve more than it holds. The default layer is checked in most detail, then two further layers
 * through their nested JSON objects. Failures are non-fatal, so one run can report several
 * mismatches.
 */
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "certified/proof_search/graph.h"

namespace ime::proof_search::testing {

// The graph's statistics parse as JSON, and each count agrees with the
// graph: states, sparse rows and entries, sizes, and every capacity at least
// what the graph holds.
inline void expect_statistics_agree(const Graph& graph) {
  // parse throws on malformed text, which GoogleTest reports as a failure of the calling test.
  const auto stats = nlohmann::json::parse(graph.statistics());
  const BoundLayer& layer = graph.layer(LayerKind::kDefault);
  const std::uint64_t states = layer.state_count();
  std::uint64_t nonempty = 0;
  for (const StateMap& here : layer.recent_states) {
    // A state without sparse entries has sparse_len 0 and adds no row: lengths 0, 2 and 5 count as
    // two rows.
    for (const auto& entry : here) nonempty += entry.second.sparse_len > 0 ? 1 : 0;
  }
  const std::uint64_t n = graph.positions();
  EXPECT_EQ(stats["recent_states"], states);
  EXPECT_EQ(stats["recent_state_value_bytes_lower_bound"], 72 * states);
  EXPECT_EQ(stats["sparse_range_metadata_bytes_lower_bound"], 24 * states);
  EXPECT_EQ(stats["recent_default_intervals"], graph.interval_words().size());
  EXPECT_EQ(stats["recent_override_intervals"], graph.overrides().size());
  EXPECT_EQ(stats["sparse_nonempty_rows"], nonempty);
  EXPECT_EQ(stats["sparse_index_entries"], layer.sparse_index.size());
  EXPECT_EQ(stats["sparse_tree_entries"], layer.sparse_tree.size());
  EXPECT_GE(stats["exception_group_matches"], nonempty);
  EXPECT_EQ(stats["exception_arc_supports"], layer.sparse_index.size());
  EXPECT_GE(stats["sparse_index_capacity_bytes"], 4 * layer.sparse_index.size());
  EXPECT_GE(stats["sparse_tree_capacity_bytes"], 24 * layer.sparse_tree.size());
  EXPECT_GE(stats["shared_bundle_capacity_bytes"], 88 * layer.bundle.size());
  // The per-position tables have one slot more than there are positions: with 4 positions the
  // choices need at least 16 * 5 = 80 bytes.
  EXPECT_GE(stats["choice_capacity_bytes"], 16 * (n + 1));
  EXPECT_GE(stats["pending_capacity_bytes"], 48 * graph.arcs().size());
  EXPECT_EQ(stats["reachable_capacity_bytes"], n + 1);
  EXPECT_EQ(stats["complete_support_capacity_bytes"], 8 * (n + 1));
  EXPECT_GE(stats["outgoing_outer_capacity_bytes"], 24 * (n + 1));
  EXPECT_GE(stats["recent_states_outer_capacity_bytes"], 24 * (n + 1));
  EXPECT_GE(stats["wanted_outer_capacity_bytes"], 24 * (n + 1));
  std::uint64_t outgoing = 0;
  for (const auto& arcs : graph.outgoing()) outgoing += arcs.size();
  EXPECT_GE(stats["outgoing_inner_capacity_bytes"], 8 * outgoing);
  // std::pair deduces const char* for both names, so the two elements share one type although the
  // literals differ in length. The key is streamed below to tell which layer failed.
  for (const auto& [key, kind] : {std::pair{"literal_bounds", LayerKind::kLiteral},
                                  std::pair{"need_swap_bounds", LayerKind::kNeedSwap}}) {
    const BoundLayer& qualified = graph.layer(kind);
    const auto& part = stats[key];
    EXPECT_EQ(part["recent_states"], qualified.state_count()) << key;
    EXPECT_EQ(part["state_value_bytes_lower_bound"], 72 * qualified.state_count()) << key;
    EXPECT_EQ(part["sparse_index_entries"], qualified.sparse_index.size()) << key;
    EXPECT_EQ(part["sparse_tree_entries"], qualified.sparse_tree.size()) << key;
    EXPECT_GE(part["bundle_capacity_bytes"], 88 * qualified.bundle.size()) << key;
    EXPECT_GE(part["pending_capacity_bytes"], 48 * graph.arcs().size()) << key;
  }
}

}  // namespace ime::proof_search::testing
