#include "pipeline/sorted_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// Top-left corners closer than this in y count as one line.
constexpr int kSameLineRows = 10;

// Moves each box leftwards past adjacent boxes of the same line that start
// further right. on_swap(j) is told of every exchange of j and j + 1.
template <typename OnSwap>
void NeighbourPass(std::vector<DetBox>& boxes, OnSwap on_swap) {
  if (boxes.size() < 2) return;
  for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j-- > 0;) {
      const DetBox& upper = boxes[j];
      const DetBox& lower = boxes[j + 1];
      if (std::abs(lower[1] - upper[1]) < kSameLineRows && lower[0] < upper[0]) {
        std::swap(boxes[j], boxes[j + 1]);
        on_swap(j);
      }
    }
  }
}

}  // namespace

bool CompareBox(const DetBox& a, const DetBox& b) {
  if (a[1] != b[1]) return a[1] < b[1];
  return a[0] < b[0];
}

void SortBoxes(std::vector<DetBox>& boxes) {
  std::sort(boxes.begin(), boxes.end(), CompareBox);
  NeighbourPass(boxes, [](std::size_t) {});
}

void SortBoxesWithClasses(std::vector<DetBox>& boxes, std::vector<int>& classes) {
  if (boxes.empty()) return;
  if (!classes.empty() && classes.size() != boxes.size()) {
    FDERROR << "The size of classes should be equal to the size of boxes.";
    return;
  }
  std::vector<std::uint64_t> order(boxes.size());
  std::iota(order.begin(), order.end(), std::uint64_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::uint64_t p, std::uint64_t q) { return CompareBox(boxes[p], boxes[q]); });

  std::vector<DetBox> sorted_boxes;
  std::vector<int> sorted_classes;
  sorted_boxes.reserve(boxes.size());
  sorted_classes.reserve(classes.size());
  for (const std::uint64_t p : order) {
    sorted_boxes.push_back(boxes[p]);
    if (!classes.empty()) sorted_classes.push_back(classes[p]);
  }
  boxes = std::move(sorted_boxes);
  classes = std::move(sorted_classes);

  NeighbourPass(boxes, [&](std::size_t j) {
    if (!classes.empty()) std::swap(classes[j], classes[j + 1]);
  });
}

std::vector<int> ArgSort(const std::vector<float>& keys) {
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  // NaN compares false both ways, which would break the sort's strict order.
  std::sort(order.begin(), order.end(), [&](int p, int q) {
    const float a = keys[static_cast<std::size_t>(p)];
    const float b = keys[static_cast<std::size_t>(q)];
    if (std::isnan(b)) return !std::isnan(a);
    return a < b;
  });
  return order;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
