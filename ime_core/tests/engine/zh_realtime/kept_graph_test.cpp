#include "engine/zh_realtime/kept_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ime::zh_realtime {
namespace {

WordArc arc(std::size_t start, std::size_t end, std::uint32_t word, double bonus = 0.0, bool end_pending = false) {
  WordArc made;
  made.start = start;
  made.end = end;
  made.word = word;
  made.text = "字";
  made.reading = std::make_shared<const std::string>("zi");
  made.bonus = bonus;
  made.end_pending = end_pending;
  return made;
}

// The arcs ending at one position, ranked by their bonus, the first
// `protected_count` protected, numbered in their spans by `in_span`.
Ending ending(std::vector<WordArc> arcs, std::vector<std::size_t> in_span = {}, std::size_t protected_count = 0) {
  Ending made;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    made.pieces.emplace_back();
    made.ranking.push_back(arcs[i].bonus);
    made.protection.push_back(i < protected_count);
    made.in_span.push_back(i < in_span.size() ? in_span[i] : i);
  }
  made.arcs = std::move(arcs);
  return made;
}

struct Summary {
  std::size_t ordinal, start, end, number;
  friend bool operator==(const Summary&, const Summary&) = default;
};

std::vector<Summary> summary(const Graph& graph) {
  std::vector<Summary> out;
  for (const WordArc& a : graph.arcs()) out.push_back({a.ordinal, a.start, a.end, a.number});
  return out;
}

// A key that changes only the last end position leaves every earlier arc
// with its ordinal, renumbers the kept arcs by their spans' bases in the
// complete list and reports which positions stayed as they were.
TEST(KeptGraph, ArcsComeByTheirEndAndKeepTheirOrdinalsWhereTheKeyChangedNothing) {
  KeptGraph kept;
  ASSERT_TRUE(kept.push(1, ending({arc(0, 1, 10)}), nullptr).ok());
  ASSERT_TRUE(kept.push(2, ending({arc(0, 2, 11), arc(1, 2, 12)}, {0, 0}), nullptr).ok());
  // Spans (0,1) (0,2) (1,2) holding 1, 1 and 3 arcs of the complete list.
  const SpanBase two[] = {{0, 1, 0}, {0, 2, 1}, {1, 2, 2}};
  ASSERT_TRUE(kept.finish(2, 4, two, nullptr).ok());
  const std::shared_ptr<const Graph> graph = kept.graph();
  EXPECT_EQ(summary(*graph), (std::vector<Summary>{{0, 0, 1, 0}, {1, 0, 2, 1}, {2, 1, 2, 2}}));
  EXPECT_EQ(graph->starting_at(0), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(graph->furthest_reach(), 2u);
  const std::size_t decoded_at = graph->revision();

  // The next key: the arcs ending at 2 change and new ones end at 3; the
  // span (0,3) now comes before (1,2) in the complete list.
  kept.pop(2);
  ASSERT_TRUE(kept.push(2, ending({arc(0, 2, 11), arc(1, 2, 13)}, {0, 0}), nullptr).ok());
  ASSERT_TRUE(kept.push(3, ending({arc(0, 3, 15), arc(2, 3, 14)}, {0, 0}), nullptr).ok());
  const SpanBase three[] = {{0, 1, 0}, {0, 2, 1}, {0, 3, 2}, {1, 2, 5}, {2, 3, 8}};
  ASSERT_TRUE(kept.finish(3, 6, three, nullptr).ok());
  EXPECT_EQ(kept.graph(), graph) << "changed in place";
  EXPECT_EQ(summary(*graph),
            (std::vector<Summary>{{0, 0, 1, 0}, {1, 0, 2, 1}, {2, 1, 2, 5}, {3, 0, 3, 2}, {4, 2, 3, 8}}));
  EXPECT_EQ(graph->starting_at(0), (std::vector<std::size_t>{0, 1, 3}));
  EXPECT_EQ(graph->arcs()[2].word, 13u);
  EXPECT_EQ(graph->unchanged_since(decoded_at), 2u);
  EXPECT_EQ(graph->unchanged_since(graph->revision()), 4u);
  EXPECT_TRUE(graph->terminal_reachable(0));

  // A key taken back drops the last position's arcs.
  kept.pop(3);
  ASSERT_TRUE(kept.finish(2, 4, two, nullptr).ok());
  EXPECT_EQ(graph->arcs().size(), 3u);
  EXPECT_EQ(graph->starting_at(0), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(graph->starting_at(2).empty());
  EXPECT_EQ(graph->unchanged_since(decoded_at), 2u);
}

// Only 48 arcs of a (start, end, lane) group stay without the model's
// support, the best by ranking, and any protected one beside them; arcs of
// another start or lane are a group of their own.
TEST(KeptGraph, KeepsTheBestOfEachGroupAndTheProtected) {
  std::vector<WordArc> arcs;
  for (std::uint32_t i = 0; i < 50; ++i) arcs.push_back(arc(0, 1, i, -static_cast<double>(i)));
  WordArc swapped = arc(0, 1, 99, -100.0);
  swapped.flags = kSwappedFlag;
  arcs.push_back(swapped);
  KeptGraph kept;
  ASSERT_TRUE(kept.push(1, ending(arcs, {}, 1), nullptr).ok());
  ASSERT_TRUE(kept.finish(1, 1, {}, nullptr).ok());
  const Graph& graph = *kept.graph();
  for (std::size_t i = 0; i < 48; ++i) EXPECT_TRUE(graph.kept(i)) << i;
  EXPECT_FALSE(graph.kept(48));
  EXPECT_FALSE(graph.kept(49));
  EXPECT_TRUE(graph.kept(50)) << "its own lane";

  KeptGraph guarded;
  std::reverse(arcs.begin(), arcs.end() - 1);  // the worst first, and protected
  ASSERT_TRUE(guarded.push(1, ending(arcs, {}, 1), nullptr).ok());
  ASSERT_TRUE(guarded.finish(1, 1, {}, nullptr).ok());
  EXPECT_TRUE(guarded.graph()->kept(0)) << "protected";
  EXPECT_FALSE(guarded.graph()->kept(1));
}

// A chain to a pending node is no place to cut the input, and a position
// no chain reaches does not count.
TEST(KeptGraph, FurthestReachSkipsPendingNodesAndUnreachedArcs) {
  KeptGraph kept;
  ASSERT_TRUE(kept.push(1, ending({arc(0, 1, 1)}), nullptr).ok());
  ASSERT_TRUE(kept.push(2, ending({arc(1, 2, 2, 0.0, true)}), nullptr).ok());
  ASSERT_TRUE(kept.push(4, ending({arc(3, 4, 3)}), nullptr).ok());
  ASSERT_TRUE(kept.finish(4, 4, {}, nullptr).ok());
  EXPECT_EQ(kept.graph()->furthest_reach(), 1u);
  EXPECT_FALSE(kept.graph()->terminal_reachable(0));
  EXPECT_TRUE(kept.graph()->terminal_reachable(3));
}

// A refused change leaves an empty graph, never half of one.
TEST(KeptGraph, ARefusedChangeLeavesNothing) {
  struct Case {
    const char* name;
    std::size_t end;
    WordArc arc;
  };
  const Case cases[] = {
      {"an end before the last one held", 1, arc(0, 1, 2)},
      {"an arc ending elsewhere", 3, arc(1, 2, 2)},
      {"a reversed span", 3, arc(3, 3, 2)},
      {"a non-finite bonus", 3, arc(1, 3, 2, std::numeric_limits<double>::infinity())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptGraph kept;
    ASSERT_TRUE(kept.push(2, ending({arc(0, 2, 1)}), nullptr).ok());
    const std::shared_ptr<const Graph> before = kept.graph();
    EXPECT_FALSE(kept.push(c.end, ending({c.arc}), nullptr).ok());
    EXPECT_NE(kept.graph(), before);
    EXPECT_TRUE(kept.graph()->arcs().empty());
    EXPECT_EQ(kept.last_end(), 0u);
  }
  KeptGraph cancelled;
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(cancelled.push(1, ending({arc(0, 1, 1)}), &token).ok());
  KeptGraph beyond;
  ASSERT_TRUE(beyond.push(3, ending({arc(0, 3, 1)}), nullptr).ok());
  EXPECT_FALSE(beyond.finish(2, 2, {}, nullptr).ok());
  EXPECT_TRUE(beyond.graph()->arcs().empty());
}

}  // namespace
}  // namespace ime::zh_realtime
