#include "pipeline/db_detector_preprocessor.h"

#include <algorithm>
#include <cmath>

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

// The network downsamples by 32, so both sides must be multiples of it.
constexpr int kSizeStep = 32;

int ResizedSide(int side, float ratio) {
  const int scaled = static_cast<int>(static_cast<float>(side) * ratio);
  const int rounded = static_cast<int>(std::round(static_cast<float>(scaled) / kSizeStep)) * kSizeStep;
  return std::max(rounded, kSizeStep);
}

}  // namespace

ImageInfo DBDetectorPreprocessor::OcrDetectorGetInfo(const cv::Mat& image, int max_size_len,
                                                     int min_size_len) const {
  const int w = image.cols;
  const int h = image.rows;
  if (static_shape_infer) return {w, h, image_shape[2], image_shape[1]};

  const int longer = std::max(w, h);
  float ratio = 1.0f;
  if (longer > max_size_len) {
    ratio = static_cast<float>(max_size_len) / static_cast<float>(longer);
  } else if (longer < min_size_len) {
    ratio = static_cast<float>(min_size_len) / static_cast<float>(longer);
  }
  return {w, h, ResizedSide(w, ratio), ResizedSide(h, ratio)};
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
