/*
 * Checks the helpers that split lines by kind, take the longest of a group, and find those turned
 * against their group's majority. Groups and results are positions in the full list, so one
 * helper's result can serve as another's group. The inputs are plain flags and images that differ
 * in width alone.
 */
#include "pipeline/line_sample.h"

#include <vector>

#include <gtest/gtest.h>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

TEST(LinesOfKind, AreThePositionsOfTheKindInOrder) {
  const std::vector<bool> tall = {false, true, true, false, false};
  EXPECT_EQ(LinesOfKind(tall, true), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(LinesOfKind(tall, false), (std::vector<std::size_t>{0, 3, 4}));
  EXPECT_TRUE(LinesOfKind({}, false).empty());
}

TEST(LongestLines, TakesTheLongestOfTheGroupEarlierFirstAmongEquals) {
  std::vector<cv::Mat> lines;
  for (const int width : {50, 300, 120, 300, 80, 400}) lines.emplace_back(10, width, CV_8UC1);
  struct Case {
    std::vector<std::size_t> group;
    std::size_t count;
    std::vector<std::size_t> expected;
  };
  // Results index lines, not the group: {0, 2, 4} has widths 50, 120 and 80, so a count of 2 gives
  // 2, then 4. A count above the group's size gives the whole group, longest first.
  const Case cases[] = {
      {{0, 1, 2, 3, 4, 5}, 3, {5, 1, 3}},
      {{0, 2, 4}, 2, {2, 4}},
      {{0, 2, 4}, 5, {2, 4, 0}},
      {{1, 3}, 1, {1}},
      {{}, 3, {}},
      {{0, 1}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LongestLines(lines, c.group, c.count), c.expected);
}

TEST(DisputedLines, AreThoseTurnedAgainstMoreThanHalfOfTheirGroup) {
  struct Case {
    const char* name;
    std::vector<bool> turned;
    std::vector<std::size_t> group;
    std::vector<std::size_t> expected;
  };
  const Case cases[] = {
      {"one turned of five", {false, true, false, false, false}, {0, 1, 2, 3, 4}, {1}},
      {"one upright of four", {true, true, false, true}, {0, 1, 2, 3}, {2}},
      {"two of five", {true, false, true, false, false}, {0, 1, 2, 3, 4}, {0, 2}},
      {"even split", {true, false, true, false}, {0, 1, 2, 3}, {}},
      {"all alike", {true, true, true}, {0, 1, 2}, {}},
      {"too few to tell", {true, false}, {0, 1}, {}},
      {"only the group counts", {true, false, false, true, true, true}, {0, 1, 2}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisputedLines(c.turned, c.group), c.expected);
  }
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
