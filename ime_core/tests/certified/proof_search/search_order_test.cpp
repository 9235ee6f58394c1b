/*
 * Pins the order in which the search takes its work and the text form of its counters. The two
 * orderings point opposite ways: under rank the better path compares less, while the better Item
 * compares greater, because std::priority_queue pops its greatest element. Each test builds its
 * own values and shares no state with the others.
 */
#include "certified/proof_search/search_order.h"

#include <gtest/gtest.h>

#include <queue>
#include <string>

namespace ime::proof_search {
namespace {

TEST(Rank, HigherScoresFirstThenPathsThenShorter) {
  EXPECT_EQ(rank({{9}, -1.5}, {{1}, -2.0}), std::strong_ordering::less);
  EXPECT_EQ(rank({{1}, -2.0}, {{9}, -1.5}), std::strong_ordering::greater);
  EXPECT_EQ(rank({{3, 5}, -1.0}, {{3, 5, 1}, -1.0}), std::strong_ordering::less);
  // The first differing word decides before length does: 4 < 5 puts {3, 4, 9} ahead of the shorter
  // {3, 5}.
  EXPECT_EQ(rank({{3, 4, 9}, -1.0}, {{3, 5}, -1.0}), std::strong_ordering::less);
  EXPECT_EQ(rank({{3, 5}, -0.0}, {{3, 5}, 0.0}), std::strong_ordering::equal);
}

TEST(Item, EqualPrioritiesLeaveTheQueueInCreationOrder) {
  const Item<std::string> seven{"a", 1.0, 7};
  const Item<std::string> nine{"b", 1.0, 9};
  EXPECT_GT(seven, nine);
  EXPECT_LT(Item<std::string>({"c", 0.5, 1}), nine);
  // d has the highest priority, a and b tie at 1.0 and leave by number, 7 before 9, and c comes
  // last.
  std::priority_queue<Item<std::string>> queue;
  queue.push(nine);
  queue.push({"c", 0.5, 1});
  queue.push(seven);
  queue.push({"d", 2.0, 10});
  std::string order;
  while (!queue.empty()) {
    order += queue.top().payload;
    queue.pop();
  }
  EXPECT_EQ(order, "dabc");
}

TEST(Metrics, JsonListsTheFifteenCounters) {
  EXPECT_EQ(Metrics{}.json(),
            "{\"J\":0,\"F\":0,\"prefix_expansions\":0,\"pending_arcs_created\":0,\"complete_paths_seen\":0,"
            "\"bound_evaluations\":0,\"facts_states\":0,\"facts_arc_checks\":0,\"heap_pops\":0,"
            "\"bundle_expansions\":0,\"bundle_items_created\":0,\"range_queries\":0,"
            "\"range_binary_comparisons\":0,\"range_nodes_read\":0,\"range_field_max_operations\":0}");
  Metrics metrics;
  metrics.J = 1;
  metrics.range_field_max_operations = 18446744073709551615ULL;
  const std::string text = metrics.json();
  EXPECT_NE(text.find("{\"J\":1,"), std::string::npos);
  EXPECT_NE(text.find("\"range_field_max_operations\":18446744073709551615}"), std::string::npos);
}

}  // namespace
}  // namespace ime::proof_search
