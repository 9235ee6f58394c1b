#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/fd_tensor.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Label and score of one sample of `length` output values: the position of
// the largest value (the first on ties; a value that is not a number never
// wins) and that value; with one value or none, label 0 and the first value.
bool SingleBatchPostprocessor(const float* out_data, std::size_t length, int32_t* cls_label,
                              float* cls_score);

// Turns the classifier's [batch, classes] output into one label and score
// per line image. cls_thresh and cls_label_num are read by the pipeline,
// which decides from them whether a line is turned.
class ClassifierPostprocessor {
 public:
  bool Run(const std::vector<FDTensor>& tensors, std::vector<int32_t>* cls_labels,
           std::vector<float>* cls_scores);
  // Writes sample i at position start_index + i of lists sized to
  // total_size (existing entries kept). On failure the lists are unchanged.
  bool Run(const std::vector<FDTensor>& tensors, std::vector<int32_t>* cls_labels,
           std::vector<float>* cls_scores, std::size_t start_index, std::size_t total_size);

  float cls_thresh = 0.9f;
  // -1: the pipeline reads it as two classes (upright, turned by 180°).
  int32_t cls_label_num = -1;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
