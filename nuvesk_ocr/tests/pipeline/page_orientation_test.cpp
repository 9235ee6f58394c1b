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

TEST(OrderAsUpright, ReadsTheTurnedPageTopToBottomAndLeftToRight) {
  // On the 1000 x 600 image, line "a b" (two boxes) is at the bottom and
  // turned; "c" is above it. Upright, "a b" is the first line and its box
  // "a" lies at the image's right.
  OCRResult result;
  result.boxes = {Box(100, 100, 300, 40), Box(600, 500, 300, 40), Box(100, 502, 300, 40)};
  result.text = {"c", "a", "b"};
  result.rec_scores = {0.1f, 0.2f, 0.3f};
  result.cls_labels = {1, 1, 1};
  result.cls_scores = {0.7f, 0.8f, 0.9f};
  OrderAsUpright({1000, 600}, &result);
  EXPECT_EQ(result.text, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(result.boxes,
            (std::vector<DetBox>{Box(600, 500, 300, 40), Box(100, 502, 300, 40), Box(100, 100, 300, 40)}));
  EXPECT_EQ(result.rec_scores, (std::vector<float>{0.2f, 0.3f, 0.1f}));
  EXPECT_EQ(result.cls_scores, (std::vector<float>{0.8f, 0.9f, 0.7f}));
  EXPECT_TRUE(result.box_classes.empty());
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
