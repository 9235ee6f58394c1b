/*
 * Decides the order in which recognised lines are reported and converts their boxes to the
 * callback's rectangle. ReportOrder returns indices and leaves the result untouched, so each index
 * also serves for TextRectOf.
 */
#include "engine/line_order.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace nuvesk::ocr {
namespace {

// Compares the extremes over all lines, not line by line: boxes 40 wide by 300 tall and 200 by 30
// give 300 against 200, so columns. Without boxes both stay -1 and the answer is false.
bool WrittenInColumns(const fastdeploy::vision::OCRResult& result) {
  int32_t widest = -1;
  int32_t tallest = -1;
  const std::size_t lines = std::min(result.text.size(), result.boxes.size());
  for (std::size_t i = 0; i < lines; ++i) {
    const auto& box = result.boxes[i];
    widest = std::max(widest, box[4] - box[0]);
    tallest = std::max(tallest, box[5] - box[1]);
  }
  return tallest > widest;
}

}  // namespace

std::vector<std::size_t> ReportOrder(const std::string& language,
                                     const fastdeploy::vision::OCRResult& result) {
  const bool vertical_script = language == "mon_i" || language == "mon";
  if (vertical_script && !result.text.empty() && WrittenInColumns(result)) {
    std::vector<std::size_t> order(std::min(result.text.size(), result.boxes.size()));
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort reads a box for every index, which is why the order holds only lines that have one.
    // Lines with equal left edges keep the pipeline's order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return result.boxes[a][0] < result.boxes[b][0]; });
    return order;
  }
  std::vector<std::size_t> order(result.text.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}

tag_NUVESK_TEXT_RECT TextRectOf(const fastdeploy::vision::OCRResult& result, std::size_t i) {
  tag_NUVESK_TEXT_RECT rect{};
  if (i >= result.boxes.size()) return rect;
  const auto& b = result.boxes[i];
  rect.top_left = {b[0], b[1]};
  rect.top_right = {b[2], b[3]};
  rect.bottom_left = {b[6], b[7]};
  rect.bottom_right = {b[4], b[5]};
  rect.bounding_rect = {b[0], b[1], b[4] - b[0], b[5] - b[1]};
  return rect;
}

}  // namespace nuvesk::ocr
