/*
 * Checks the order in which recognised lines are reported and the rectangle built for a line, on
 * hand-made results whose boxes list their corners clockwise from the top left.
 */
#include "engine/line_order.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nuvesk::ocr {
namespace {

using fastdeploy::vision::OCRResult;

std::array<int, 8> Box(int x, int y, int w, int h) { return {x, y, x + w, y, x + w, y + h, x, y + h}; }

// The x values 300, 100 and 200 are out of order, so left to right is the index order 1, 2, 0,
// while y already rises from 10 to 30.
OCRResult Columns(int width, int height) {
  OCRResult result;
  result.boxes = {Box(300, 10, width, height), Box(100, 20, width, height), Box(200, 30, width, height)};
  result.text = {"a", "b", "c"};
  result.rec_scores = {0.1f, 0.2f, 0.3f};
  return result;
}

TEST(ReportOrder, TraditionalMongolianColumnsGoLeftToRight) {
  struct Case {
    const char* language;
    OCRResult result;
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      {"mon_i", Columns(30, 200), {1, 2, 0}}, {"mon", Columns(30, 200), {1, 2, 0}},
      {"mon_i", Columns(200, 30), {0, 1, 2}},  // laid out in rows
      {"mon_o", Columns(30, 200), {0, 1, 2}}, {"chs", Columns(30, 200), {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(ReportOrder(c.language, c.result), c.order);
  }
}

TEST(ReportOrder, KeepsLinesWithoutBoxOutsideColumns) {
  OCRResult no_box;
  no_box.text = {"whole page"};
  EXPECT_EQ(ReportOrder("chs", no_box), std::vector<std::size_t>{0});
  EXPECT_EQ(ReportOrder("mon_i", no_box), std::vector<std::size_t>{0});
  EXPECT_TRUE(ReportOrder("mon_i", OCRResult{}).empty());
}

TEST(TextRectOf, StoresBottomLeftBeforeBottomRight) {
  OCRResult result;
  result.boxes = {{10, 20, 50, 20, 50, 80, 10, 80}};
  result.text = {"line", "no box"};
  const tag_NUVESK_TEXT_RECT rect = TextRectOf(result, 0);
  // Four corners, then left, top, width and height: 50 - 10 = 40 and 80 - 20 = 60.
  const int32_t expected[12] = {10, 20, 50, 20, 10, 80, 50, 80, 10, 20, 40, 60};
  // Equal sizes let memcmp cover the whole struct.
  static_assert(sizeof rect == sizeof expected);
  EXPECT_EQ(std::memcmp(&rect, expected, sizeof expected), 0);
  const tag_NUVESK_TEXT_RECT none = TextRectOf(result, 1);
  const int32_t zeros[12] = {};
  EXPECT_EQ(std::memcmp(&none, zeros, sizeof zeros), 0);
}

}  // namespace
}  // namespace nuvesk::ocr
