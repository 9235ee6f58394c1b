/*
 * Checks how far chains of word arcs get from node 0 of a syllable graph, also across a pending
 * node and with a cancelled token.
 */
#include "chinese/zh_lattice/furthest_reach.h"

#include <gtest/gtest.h>

#include <vector>

namespace ime::zh_lattice {
namespace {

WordArc arc(std::uint16_t start, std::uint16_t end) {
  WordArc made;
  made.start = start;
  made.end = end;
  return made;
}

std::uint16_t reach(const std::vector<WordArc>& arcs, const pinyin::SylDag& graph) {
  const auto got = furthest_reach_controlled(arcs, graph, nullptr);
  EXPECT_TRUE(got.ok());
  // No test expects 0xFFFF, so a failed call fails the comparison too and its missing value is
  // never read.
  return got.ok() ? *got : 0xFFFF;
}

TEST(FurthestReach, FollowsChainsFromTheStart) {
  pinyin::SylDag graph;
  graph.keys = "abcdef";
  EXPECT_EQ(reach({arc(0, 2), arc(3, 5)}, graph), 2) << "no arc ends at node 3";
  EXPECT_EQ(reach({arc(0, 2), arc(2, 3), arc(3, 5)}, graph), 5);
  EXPECT_EQ(reach({arc(1, 6)}, graph), 0) << "nothing leaves node 0";
  EXPECT_EQ(reach({}, graph), 0);
}

TEST(FurthestReach, AVirtualNodeIsPassedButNeverTheAnswer) {
  pinyin::SylDag graph;
  graph.keys = "abcde";
  // Node 3 is the virtual one: the chain 0-2-3 answers 2, the last real node, while 0-2-3-6 runs
  // through it and answers 6.
  graph.pending = {3};  // end node 6
  EXPECT_EQ(reach({arc(0, 2), arc(2, 3)}, graph), 2);
  EXPECT_EQ(reach({arc(0, 2), arc(2, 3), arc(3, 6)}, graph), 6);
}

TEST(FurthestReach, StopsOnACancelledToken) {
  pinyin::SylDag graph;
  graph.keys = "ab";
  ImeQueryToken token;
  token.cancel();
  const std::vector<WordArc> arcs{arc(0, 2)};
  EXPECT_FALSE(furthest_reach_controlled(arcs, graph, &token).ok());
}

}  // namespace
}  // namespace ime::zh_lattice
