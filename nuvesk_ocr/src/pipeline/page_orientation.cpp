#include "pipeline/page_orientation.h"

#include <algorithm>
#include <numeric>

#include "pipeline/sorted_boxes.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// The box as it lies on the page turned by 180°: every point (x, y) goes to
// (width - x, height - y), and its bottom-right corner becomes the top-left.
DetBox TurnedBox(const DetBox& box, const cv::Size& size) {
  DetBox turned{};
  for (int corner = 0; corner < 4; ++corner) {
    const int from = (corner + 2) % 4;
    turned[2 * corner] = size.width - box[2 * from];
    turned[2 * corner + 1] = size.height - box[2 * from + 1];
  }
  return turned;
}

template <class T>
void Permute(std::vector<T>& list, const std::vector<int>& order) {
  if (list.size() != order.size()) return;
  std::vector<T> permuted;
  permuted.reserve(list.size());
  for (const int from : order) permuted.push_back(std::move(list[static_cast<std::size_t>(from)]));
  list = std::move(permuted);
}

}  // namespace

bool PageIsUpsideDown(const std::vector<bool>& turned_lines) {
  const auto turned = std::count(turned_lines.begin(), turned_lines.end(), true);
  return 2 * static_cast<std::size_t>(turned) > turned_lines.size();
}

void OrderAsUpright(const cv::Size& image_size, OCRResult* result) {
  std::vector<DetBox> turned;
  turned.reserve(result->boxes.size());
  for (const DetBox& box : result->boxes) turned.push_back(TurnedBox(box, image_size));
  // The positions ride along with the boxes through the reading-order sort.
  std::vector<int> order(result->boxes.size());
  std::iota(order.begin(), order.end(), 0);
  SortBoxesWithClasses(turned, order);

  Permute(result->boxes, order);
  Permute(result->box_classes, order);
  Permute(result->text, order);
  Permute(result->rec_scores, order);
  Permute(result->cls_labels, order);
  Permute(result->cls_scores, order);
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
