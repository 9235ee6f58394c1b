/*
 * Checks the reading order of detected boxes: top to bottom by line, left to right within a line,
 * with boxes whose tops differ by less than 10 counted as one line in the cases here. One table of
 * cases goes through both SortBoxes and SortBoxesWithClasses, so the two must agree when there are
 * no classes to carry. Further tests check that a class list moves with its boxes or is refused
 * whole, and that ArgSort gives positions by ascending key with NaN at the end.
 */
#include "pipeline/sorted_boxes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// A box whose top-left corner is (x, y); the other corners are irrelevant to
// the order but are kept distinct so the test sees whole boxes move.
DetBox BoxAt(int x, int y) { return {x, y, x + 30, y, x + 30, y + 12, x, y + 12}; }

std::vector<std::pair<int, int>> TopLefts(const std::vector<DetBox>& boxes) {
  std::vector<std::pair<int, int>> corners;
  for (const auto& box : boxes) corners.emplace_back(box[0], box[1]);
  return corners;
}

struct OrderCase {
  const char* name;
  std::vector<std::pair<int, int>> corners;
  std::vector<std::pair<int, int>> expected;
};

// In "two lines", y gives 0, 2, 58, 60, so the tops form the pairs {0, 2} and {58, 60}; x then
// puts (5, 60) before (70, 58). With equal x there is nothing to exchange, so (40, 10) stays ahead
// of (40, 12) by y alone.
const OrderCase kOrderCases[] = {
    {"one line written right to left", {{100, 10}, {50, 12}, {0, 14}}, {{0, 14}, {50, 12}, {100, 10}}},
    {"y 9 apart are one line", {{100, 10}, {0, 19}}, {{0, 19}, {100, 10}}},
    {"y 10 apart are two lines", {{100, 10}, {0, 20}}, {{100, 10}, {0, 20}}},
    {"equal x never exchanged", {{40, 12}, {40, 10}}, {{40, 10}, {40, 12}}},
    {"same y by x", {{30, 5}, {10, 5}, {20, 5}}, {{10, 5}, {20, 5}, {30, 5}}},
    {"two lines", {{5, 60}, {80, 2}, {70, 58}, {0, 0}}, {{0, 0}, {80, 2}, {5, 60}, {70, 58}}},
    {"negative coordinates", {{-5, -3}, {-20, 0}, {3, -40}}, {{3, -40}, {-20, 0}, {-5, -3}}},
    {"one box", {{7, 7}}, {{7, 7}}},
    {"no box", {}, {}},
};

std::vector<DetBox> BoxesAt(const std::vector<std::pair<int, int>>& corners) {
  std::vector<DetBox> boxes;
  for (const auto& [x, y] : corners) boxes.push_back(BoxAt(x, y));
  return boxes;
}

TEST(SortBoxes, PutsBoxesIntoReadingOrder) {
  for (const auto& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    std::vector<DetBox> boxes = BoxesAt(c.corners);
    SortBoxes(boxes);
    EXPECT_EQ(TopLefts(boxes), c.expected);
    // Rebuilding the box from its first corner shows that all eight coordinates moved together.
    for (const auto& box : boxes) EXPECT_EQ(box, BoxAt(box[0], box[1]));
  }
}

TEST(SortBoxes, WithAnEmptyClassListOrdersAsWithout) {
  for (const auto& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    std::vector<DetBox> boxes = BoxesAt(c.corners);
    // An empty list means no classes and is accepted for any number of boxes, unlike other length
    // differences.
    std::vector<int> classes;
    SortBoxesWithClasses(boxes, classes);
    EXPECT_EQ(TopLefts(boxes), c.expected);
    EXPECT_TRUE(classes.empty());
  }
}

TEST(SortBoxes, KeepsEachClassWithItsBox) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> corners;
    std::vector<int> classes;
    std::vector<int> expected;
  };
  // In the first case the sort by y puts (100, 10) first and the exchange by x then puts (50, 12)
  // back in front. Classes moved only in the sort would end as {3, 7} instead of {7, 3}.
  const Case cases[] = {
      {"sorted and exchanged", {{50, 12}, {100, 10}}, {7, 3}, {7, 3}},
      {"sort only", {{0, 40}, {0, 0}}, {1, 2}, {2, 1}},
      {"right to left line", {{100, 10}, {50, 12}, {0, 14}}, {1, 2, 3}, {3, 2, 1}},
      {"one box", {{5, 5}}, {4}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DetBox> boxes = BoxesAt(c.corners);
    std::vector<int> classes = c.classes;
    SortBoxesWithClasses(boxes, classes);
    EXPECT_EQ(classes, c.expected);
    // Each class was paired with its corner's x.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // Corners are distinct within a case, so the position found identifies the box's original
      // class.
      const auto at = std::find(c.corners.begin(), c.corners.end(), std::make_pair(boxes[i][0], boxes[i][1]));
      EXPECT_EQ(classes[i], c.classes[static_cast<std::size_t>(at - c.corners.begin())]);
    }
  }
}

TEST(SortBoxes, RefusesAClassListOfAnotherLengthWithoutMovingEither) {
  std::vector<DetBox> boxes = BoxesAt({{100, 10}, {0, 0}, {50, 12}});
  const std::vector<DetBox> before = boxes;
  std::vector<int> classes{1, 2};
  testing::internal::CaptureStdout();
  SortBoxesWithClasses(boxes, classes);
  const std::string logged = testing::internal::GetCapturedStdout();
  EXPECT_EQ(boxes, before);
  EXPECT_EQ(classes, (std::vector<int>{1, 2}));
  EXPECT_NE(logged.find("The size of classes should be equal to the size of boxes."), std::string::npos)
      << logged;
}

TEST(ArgSort, ReturnsPositionsInAscendingKeyOrder) {
  struct Case {
    const char* name;
    std::vector<float> keys;
    std::vector<int> expected;
  };
  // NaN compares false with every number, so a plain less-than would not give the sort a
  // consistent order.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"three keys", {0.5f, 0.2f, 0.9f}, {1, 0, 2}},
      {"negative and infinite", {1.0f, -std::numeric_limits<float>::infinity(), -2.0f}, {1, 2, 0}},
      {"not a number goes last", {nan, 3.0f, 1.0f}, {2, 1, 0}},
      {"no keys", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArgSort(c.keys), c.expected);
  }
}

TEST(ArgSort, HandlesManyKeysWithNaNsMixedIn) {
  std::vector<float> keys;
  for (int i = 0; i < 200; ++i) {
    // The keys repeat after 101 steps, for example at i = 1 and i = 102, so equal neighbours are
    // allowed below.
    keys.push_back(i % 7 == 0 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>((i * 37) % 101));
  }
  const std::vector<int> order = ArgSort(keys);
  ASSERT_EQ(order.size(), keys.size());
  // The size stands for "no NaN seen yet", so every number passes the check until the first NaN
  // lowers it.
  std::size_t first_nan = order.size();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const float key = keys[static_cast<std::size_t>(order[i])];
    if (std::isnan(key)) {
      first_nan = std::min(first_nan, i);
    } else {
      EXPECT_LT(i, first_nan) << "a number after a NaN";
      if (i > 0) {
        EXPECT_LE(keys[static_cast<std::size_t>(order[i - 1])], key);
      }
    }
  }
  // Multiples of 7 from 0 to 196 make 29 NaNs, and all must lie in the tail.
  EXPECT_EQ(order.size() - first_nan, 29u);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
