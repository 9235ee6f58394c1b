#include "pipeline/page_orientation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pipeline/sorted_boxes.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

TEST(PageIsUpsideDown, NeedsMoreThanHalfOfTheLinesTurned) {
  EXPECT_FALSE(PageIsUpsideDown({}));
  EXPECT_TRUE(PageIsUpsideDown({true}));
  EXPECT_FALSE(PageIsUpsideDown({true, false}));
  EXPECT_TRUE(PageIsUpsideDown({true, false, true}));
  EXPECT_FALSE(PageIsUpsideDown({false, false, true}));
}

DetBox Box(int x, int y, int w, int h) { return {x, y, x + w, y, x + w, y + h, x, y + h}; }

TEST(OrderForReading, ReadsAnUpsideDownPageTopToBottomAndLeftToRight) {
  // On the 1000 x 600 image, line "a b" (two boxes) is at the bottom and
  // turned; "c" is above it. Upright, "a b" is the first line and its box
  // "a" lies at the image's right.
  OCRResult result;
  result.boxes = {Box(100, 100, 300, 40), Box(600, 500, 300, 40), Box(100, 502, 300, 40)};
  result.text = {"c", "a", "b"};
  result.rec_scores = {0.1f, 0.2f, 0.3f};
  result.cls_labels = {1, 1, 1};
  result.cls_scores = {0.7f, 0.8f, 0.9f};
  OrderForReading({1000, 600}, PageFrame::kUpsideDown, &result);
  EXPECT_EQ(result.text, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(result.boxes,
            (std::vector<DetBox>{Box(600, 500, 300, 40), Box(100, 502, 300, 40), Box(100, 100, 300, 40)}));
  EXPECT_EQ(result.rec_scores, (std::vector<float>{0.2f, 0.3f, 0.1f}));
  EXPECT_EQ(result.cls_scores, (std::vector<float>{0.8f, 0.9f, 0.7f}));
  EXPECT_TRUE(result.box_classes.empty());
}

TEST(OrderForReading, ReadsQuarterTurnedPagesAndVerticalColumnsAsWritten) {
  // Three tall lines side by side on a 400 x 600 image, each 40 wide.
  const std::vector<DetBox> columns = {Box(50, 20, 40, 500), Box(180, 20, 40, 500), Box(310, 20, 40, 500)};
  struct Case {
    const char* name;
    PageFrame frame;
    std::vector<std::string> text;
  };
  const Case cases[] = {
      // The page's top lies at the image's right (and vertical Chinese reads
      // from the right): the rightmost line comes first.
      {"turned clockwise", PageFrame::kTurnedClockwise, {"c", "b", "a"}},
      {"turned counter-clockwise", PageFrame::kTurnedCounterClockwise, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OCRResult result;
    result.boxes = columns;
    result.text = {"a", "b", "c"};
    OrderForReading({400, 600}, c.frame, &result);
    EXPECT_EQ(result.text, c.text);
  }
}

TEST(FrameOfPage, TellsTheTurnFromTheBoxesAndTheTurnedLines) {
  const std::vector<DetBox> wide = {Box(0, 0, 300, 30), Box(0, 50, 300, 30), Box(0, 100, 300, 30)};
  const std::vector<DetBox> tall = {Box(0, 0, 30, 300), Box(50, 0, 30, 300), Box(100, 0, 30, 300)};
  EXPECT_EQ(FrameOfPage(wide, {false, false, false}), PageFrame::kUpright);
  EXPECT_EQ(FrameOfPage(wide, {true, true, false}), PageFrame::kUpsideDown);
  EXPECT_EQ(FrameOfPage(wide, {}), PageFrame::kUpright);
  EXPECT_EQ(FrameOfPage(tall, {false, true, false}), PageFrame::kTurnedClockwise);
  EXPECT_EQ(FrameOfPage(tall, {true, true, false}), PageFrame::kTurnedCounterClockwise);
  EXPECT_EQ(FrameOfPage(tall, {}), PageFrame::kTurnedClockwise);
  // A tall box or two among many lines (a stamp, a column of digits) do not
  // turn the page.
  std::vector<DetBox> mixed = wide;
  mixed.push_back(Box(400, 0, 30, 300));
  EXPECT_EQ(FrameOfPage(mixed, {}), PageFrame::kUpright);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
