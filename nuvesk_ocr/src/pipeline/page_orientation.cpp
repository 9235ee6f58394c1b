/*
 * Decides how a page lies from the shapes of its boxes and the turns of its lines, then sorts its
 * results for reading. FrameOfPage settles the frame by majority vote; OrderForReading uses that
 * frame to project the boxes onto the upright page, but only to compute an order, which it then
 * applies to the result's lists.
 */
#include "pipeline/page_orientation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "pipeline/column_order.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// Where image point (x, y) lies on the page turned upright.
cv::Point Upright(int x, int y, const cv::Size& size, PageFrame frame) {
  // On a page turned clockwise in an image 100 wide, the image's top right corner (100, 0) becomes
  // the upright origin (0, 0).
  switch (frame) {
    case PageFrame::kUpright:
      return {x, y};
    case PageFrame::kUpsideDown:
      return {size.width - x, size.height - y};
    case PageFrame::kTurnedClockwise:
      return {y, size.width - x};
    case PageFrame::kTurnedCounterClockwise:
      return {size.height - y, x};
  }
  return {x, y};
}

cv::Rect UprightBounds(const DetBox& box, const cv::Size& size, PageFrame frame) {
  // Turning changes which corner is the top left, so the bounds are gathered from all four.
  int left = INT_MAX;
  int top = INT_MAX;
  int right = INT_MIN;
  int bottom = INT_MIN;
  for (int corner = 0; corner < 4; ++corner) {
    const cv::Point p = Upright(box[2 * corner], box[2 * corner + 1], size, frame);
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

template <class T>
void Permute(std::vector<T>& list, const std::vector<int>& order) {
  // Leaves a list alone that lacks one entry per box, such as empty classes. Entries are moved
  // out, so order must name each position once.
  if (list.size() != order.size()) return;
  std::vector<T> permuted;
  permuted.reserve(list.size());
  for (const int from : order) permuted.push_back(std::move(list[static_cast<std::size_t>(from)]));
  list = std::move(permuted);
}

}  // namespace

bool IsTallBox(const DetBox& box) {
  // As the crop judges it.
  constexpr double kTallRatio = 1.5;
  // Measures the edges leaving corner 0, so a slanted box is judged by its own sides.
  const double width = std::hypot(box[2] - box[0], box[3] - box[1]);
  const double height = std::hypot(box[6] - box[0], box[7] - box[1]);
  return height >= width * kTallRatio;
}

bool PageIsUpsideDown(const std::vector<bool>& turned_lines) {
  const auto turned = std::count(turned_lines.begin(), turned_lines.end(), true);
  return 2 * static_cast<std::size_t>(turned) > turned_lines.size();
}

PageFrame FrameOfPage(const std::vector<DetBox>& boxes, const std::vector<bool>& turned_lines) {
  std::vector<bool> turned_tall;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // A box without a flag counts as not turned.
    if (IsTallBox(boxes[i])) turned_tall.push_back(i < turned_lines.size() && turned_lines[i]);
  }
  // Two tall boxes out of four are no majority. On a quarter-turned page the wide boxes' flags
  // have no vote.
  if (2 * turned_tall.size() > boxes.size()) {
    return PageIsUpsideDown(turned_tall) ? PageFrame::kTurnedCounterClockwise : PageFrame::kTurnedClockwise;
  }
  return PageIsUpsideDown(turned_lines) ? PageFrame::kUpsideDown : PageFrame::kUpright;
}

void OrderForReading(const cv::Size& image_size, PageFrame frame, OCRResult* result) {
  std::vector<cv::Rect> lines;
  lines.reserve(result->boxes.size());
  for (const DetBox& box : result->boxes) lines.push_back(UprightBounds(box, image_size, frame));
  const std::vector<int> order = ColumnReadingOrder(lines);

  Permute(result->boxes, order);
  Permute(result->box_classes, order);
  Permute(result->text, order);
  Permute(result->rec_scores, order);
  Permute(result->cls_labels, order);
  Permute(result->cls_scores, order);
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
