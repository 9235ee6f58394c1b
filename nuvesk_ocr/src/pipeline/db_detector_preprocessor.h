#pragma once

#include <array>
#include <vector>

#include <opencv2/core.hpp>

#include "pipeline/post_processor.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Sizes, pads and normalises a batch of images into one detector input.
class DBDetectorPreprocessor {
 public:
  // {source width, source height, resized width, resized height}: the longer
  // side is brought within [min_side_len, max_side_len] and both sides are
  // rounded to multiples of 32 (at least 32); with static_shape_infer every
  // image is resized to image_shape.
  ImageInfo OcrDetectorGetInfo(const cv::Mat& image, int max_size_len, int min_size_len) const;

  int max_side_len = 960;
  // -1 leaves small images unscaled.
  int min_side_len = -1;
  // Channels, height, width.
  std::array<int, 3> image_shape{3, 960, 960};
  bool static_shape_infer = false;
  std::vector<ImageInfo> batch_image_info;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
