#pragma once

#include <vector>

#include "kit/fd_tensor.h"
#include "kit/vision/mat.h"

namespace nuvesk::ocr::fastdeploy::vision {

// A batch of images for the operators, with the tensor they become.
class FDMatBatch {
 public:
  // `mats` and `cache` stay owned by the caller and must outlive the batch.
  FDMatBatch(std::vector<Mat>* mats, FDTensor* cache) : mats(mats), cache_(cache) {}

  // Packs the images into one tensor: [N, C, H, W] for CHW images, [N, H,
  // W, C] for HWC ones. Null, with an FDERROR line, when the batch is empty
  // or its images differ in size, type or layout.
  FDTensor* Tensor();

  std::vector<Mat>* mats;

 private:
  FDTensor* cache_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision
