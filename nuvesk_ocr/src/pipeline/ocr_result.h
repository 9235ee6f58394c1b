#pragma once

#include <array>
#include <string>
#include <vector>

namespace nuvesk::ocr::fastdeploy::vision {

// What the pipeline found in one image: the text boxes in reading order and,
// per line, its text and scores. Every list starts empty.
struct OCRResult {
  // x0, y0 .. x3, y3 from the top-left corner clockwise, in image pixels.
  std::vector<std::array<int, 8>> boxes;
  // One detection class per box when the detector is class-aware, else empty.
  std::vector<int> box_classes;
  std::vector<std::string> text;
  std::vector<float> rec_scores;
  std::vector<float> cls_scores;
  std::vector<int> cls_labels;
};

}  // namespace nuvesk::ocr::fastdeploy::vision
