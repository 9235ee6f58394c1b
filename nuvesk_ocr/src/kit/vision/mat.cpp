/*
 * Translates OpenCV depths into the kit's element types and wraps matrices, which go on sharing
 * their pixel buffers with the caller's.
 */
#include "kit/vision/mat.h"

namespace nuvesk::ocr::fastdeploy::vision {

FDDataType OpenCVDataTypeToFD(int depth) {
  switch (depth) {
    case CV_8U: return FDDataType::UINT8;
    case CV_8S: return FDDataType::INT8;
    case CV_16S: return FDDataType::INT16;
    case CV_32S: return FDDataType::INT32;
    case CV_32F: return FDDataType::FP32;
    case CV_64F: return FDDataType::FP64;
    // Depths without a case, such as CV_16U, become UNKNOWN.
    default: return FDDataType::UNKNOWN;
  }
}

// The depth leaves out the channel count, so a CV_8UC3 image gives UINT8.
FDDataType Mat::Type() const { return OpenCVDataTypeToFD(mat_.depth()); }

Mat WrapMat(const cv::Mat& image) { return Mat(image); }

std::vector<Mat> WrapMat(const std::vector<cv::Mat>& images) {
  std::vector<Mat> mats;
  mats.reserve(images.size());
  for (const cv::Mat& image : images) mats.emplace_back(image);
  return mats;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
