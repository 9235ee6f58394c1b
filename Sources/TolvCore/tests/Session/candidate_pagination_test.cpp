#include "TolvCore/Session/candidate_pagination.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Session/candidate_navigation.h"

namespace tolv::core {
namespace {

using Axis = CandidatePagination::Axis;
using Pages = std::vector<IndexRange>;

std::vector<QSizeF> widths(std::initializer_list<double> values, double height = 20) {
  std::vector<QSizeF> sizes;
  for (const double width : values) sizes.emplace_back(width, height);
  return sizes;
}

TEST(CandidatePagination, CutsPagesGreedily) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<QSizeF> sizes;
    QSizeF available;
    Axis axis;
    Pages pages;
  };
  const Case cases[] = {
      {"no items", {}, {100, 100}, Axis::horizontal, {}},
      {"nine at most",
       widths({10, 10, 10, 10, 10, 10, 10, 10, 10, 10}),
       {1000, 30},
       Axis::horizontal,
       {{0, 9}, {9, 10}}},
      {"60 + 50 passes 100.01", widths({60, 50, 10}), {100, 30}, Axis::horizontal, {{0, 1}, {1, 3}}},
      {"a sum within the 0.01 slack fits", widths({60, 40.005}), {100, 30}, Axis::horizontal, {{0, 2}}},
      {"an oversized first item keeps its page",
       widths({500, 10}),
       {100, 30},
       Axis::horizontal,
       {{0, 1}, {1, 2}}},
      {"a too tall item starts a page and takes no other",
       {{10, 20}, {10, 50}, {10, 20}},
       {100, 30},
       Axis::horizontal,
       {{0, 1}, {1, 2}, {2, 3}}},
      {"negative and NaN lengths count as nothing",
       {{-50, 20}, {nan, 20}, {100, nan}},
       {100, 30},
       Axis::horizontal,
       {{0, 3}}},
      {"a room below 1 is taken as 1", widths({1, 1}), {0, 30}, Axis::horizontal, {{0, 1}, {1, 2}}},
      {"vertical pages add heights",
       {{50, 30}, {50, 30}, {50, 30}},
       {60, 70},
       Axis::vertical,
       {{0, 2}, {2, 3}}},
      {"vertical cross length is the width",
       {{50, 10}, {80, 10}},
       {60, 100},
       Axis::vertical,
       {{0, 1}, {1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CandidatePagination::ranges(c.sizes, c.available, c.axis), c.pages);
  }
}

TEST(CandidateNavigation, FindsTheRowOfAFrame) {
  // y grows upwards: the first row's frames have their top at 100.
  const std::vector<QRectF> frames = {
      {0, 80, 40, 20}, {40, 80.4, 40, 19.8}, {80, 60, 40, 40}, {0, 50, 40, 20}, {40, 80, 0, 20},
  };
  EXPECT_EQ(CandidateNavigation::rowIndices(0, frames), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(CandidateNavigation::rowIndices(3, frames), (std::vector<int>{3}));
  EXPECT_TRUE(CandidateNavigation::rowIndices(4, frames).empty()) << "an empty frame has no row";
  EXPECT_TRUE(CandidateNavigation::rowIndices(5, frames).empty());
  EXPECT_TRUE(CandidateNavigation::rowIndices(-1, frames).empty());
}

TEST(CandidatePagination, CountLimitedPagesCutAFixedNumber) {
  struct Case {
    int count;
    int maximum;
    Pages pages;
  };
  const Case cases[] = {
      {20, 9, {{0, 9}, {9, 18}, {18, 20}}},
      {0, 9, {}},
      {-3, 9, {}},
      {3, 0, {{0, 1}, {1, 2}, {2, 3}}},
      {3, 1, {{0, 1}, {1, 2}, {2, 3}}},
      {12, 40, {{0, 9}, {9, 12}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " by " << c.maximum);
    EXPECT_EQ(CandidatePagination::countLimited(c.count, c.maximum), c.pages);
  }
}

// Two rows, y growing upwards: 0 1 2 on top, 3 4 below, the wide 3 under 0
// and half of 1, the 4 mostly under 1 and 2; an empty frame 5 is never a target.
const std::vector<QRectF> kTwoRows = {
    {0, 40, 40, 20}, {40, 40, 40, 20}, {80, 40, 40, 20}, {0, 20, 50, 20}, {50, 20, 70, 20}, {40, 20, 0, 0},
};

TEST(CandidateNavigation, ADigitPicksWithinTheRowOfTheSelection) {
  EXPECT_EQ(CandidateNavigation::shortcutIndex(1, 1, kTwoRows), 0);
  EXPECT_EQ(CandidateNavigation::shortcutIndex(2, 3, kTwoRows), 4);
  EXPECT_EQ(CandidateNavigation::shortcutIndex(3, 4, kTwoRows), std::nullopt) << "the row holds two";
  EXPECT_EQ(CandidateNavigation::shortcutIndex(0, 0, kTwoRows), std::nullopt);
  EXPECT_EQ(CandidateNavigation::shortcutIndex(10, 0, kTwoRows), std::nullopt);
  EXPECT_EQ(CandidateNavigation::shortcutIndex(1, 9, kTwoRows), std::nullopt);
}

TEST(CandidateNavigation, ArrowsGoToTheNearestOverlappingFrame) {
  using Direction = CandidateDirection;
  struct Case {
    const char* name;
    int from;
    Direction direction;
    std::optional<int> to;
  };
  const Case cases[] = {
      {"right", 0, Direction::right, 1},
      {"left", 2, Direction::left, 1},
      {"nothing right of the row's end", 2, Direction::right, std::nullopt},
      {"nothing above the top row", 1, Direction::up, std::nullopt},
      {"down to the frame below", 0, Direction::down, 3},
      {"a tie goes to the better aligned frame", 1, Direction::down, 4},
      {"up to the better aligned of two", 3, Direction::up, 0},
      {"left within the lower row", 4, Direction::left, 3},
      {"nothing below the last row", 4, Direction::down, std::nullopt},
      {"outside the frames", 6, Direction::left, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CandidateNavigation::neighbor(c.from, c.direction, kTwoRows), c.to);
  }
}

TEST(CandidateNavigation, UpAndDownNeverSkipARow) {
  // The row right below holds nothing under 0; the row below that does.
  const std::vector<QRectF> frames = {{100, 40, 40, 20}, {0, 20, 40, 20}, {100, 0, 40, 20}};
  EXPECT_EQ(CandidateNavigation::neighbor(0, CandidateDirection::down, frames), std::nullopt);
  EXPECT_EQ(CandidateNavigation::neighbor(1, CandidateDirection::up, frames), std::nullopt);
  EXPECT_EQ(CandidateNavigation::neighbor(2, CandidateDirection::up, frames), std::nullopt);
}

}  // namespace
}  // namespace tolv::core
