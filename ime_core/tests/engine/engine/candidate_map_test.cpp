/*
 * Checks a map from candidate words to scores and marks, and the function that sorts and cuts its
 * rows. Words enter with set, raise or add, which differ in how they treat a score already there,
 * and leave through rows for ranking by keep_best.
 */
#include "engine/engine/candidate_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ime::engine {
namespace {

TEST(CandidateMap, VerbsSetRaiseAndAdd) {
  CandidateMap map;
  map.set("a", 0.5);
  map.set("a", 0.25);
  map.raise("a", 0.1);
  map.raise("b", -1.0);
  map.raise("c", 2.0);
  map.add("c");
  map.add("d");
  // The score was 0.25 here, since raising to 0.1 changed nothing; 0.3 is larger and replaces it.
  map.raise("a", 0.3);
  EXPECT_EQ(map.score_of("a"), 0.3) << "set overwrites, raise keeps the larger";
  EXPECT_EQ(map.score_of("b"), 0.0) << "a new word starts at 0 before it is raised";
  EXPECT_EQ(map.score_of("c"), 2.0) << "add keeps a present score";
  EXPECT_EQ(map.score_of("d"), 0.0);
  EXPECT_FALSE(map.score_of("e"));
}

TEST(CandidateMap, OwnedTextsOutliveTheirSource) {
  CandidateMap map;
  {
    std::string built = "stem" + std::string("suffix");
    map.raise_owned(built, 1.0).marks |= 1;
    // Changes the source buffer before it is destroyed, so a map that only viewed it would lose
    // the word.
    built.assign("overwritten");
  }
  map.raise_owned("stemsuffix", 0.5).marks |= 2;
  const std::vector<ScoredView> rows = map.rows();
  ASSERT_EQ(rows.size(), 1u) << "an owned word is stored once";
  EXPECT_EQ(rows[0], ScoredView("stemsuffix", 1.0));
  EXPECT_EQ(map.add("stemsuffix").marks, 3) << "marks gather";
  map.erase("stemsuffix");
  EXPECT_FALSE(map.score_of("stemsuffix"));
}

TEST(CandidateRanking, ScoreDescendingThenBytesWithNanLast) {
  // NaN compares false with everything, so a bare score comparison would give the sort no valid
  // order.
  std::vector<ScoredView> rows{{"b", 1.0}, {"nan", std::nan("")}, {"a", 1.0}, {"\xC3\xA9", 3.0}, {"z", 2.0}};
  keep_best(rows, 10);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].first, "\xC3\xA9");
  EXPECT_EQ(rows[1].first, "z");
  EXPECT_EQ(rows[2].first, "a");
  EXPECT_EQ(rows[3].first, "b");
  EXPECT_EQ(rows[4].first, "nan");
}

TEST(CandidateRanking, KeepsTheBestRowsOfTheWholeList) {
  std::vector<ScoredView> rows;
  // Equal texts stay separate rows; ranking does not merge them.
  for (int i = 0; i < 50; ++i) rows.emplace_back(i % 2 ? "odd" : "even", i);
  std::vector<ScoredView> cut = rows;
  keep_best(cut, 3);
  EXPECT_EQ(cut, (std::vector<ScoredView>{{"odd", 49}, {"even", 48}, {"odd", 47}}));
  keep_best(rows, 0);
  EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace ime::engine
