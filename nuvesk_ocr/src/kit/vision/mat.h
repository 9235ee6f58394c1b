#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "kit/fd_type.h"

namespace nuvesk::ocr::fastdeploy::vision {

// HWC: interleaved channels, as OpenCV keeps them. CHW: the channel planes
// one after another in the matrix's continuous buffer (the matrix keeps its
// rows, columns and channel count; only the order of the values differs).
enum class Layout { HWC, CHW };

// An image going through the pre-processing operators. Operators replace
// the matrix rather than write into it, so a wrapped caller image is never
// changed.
class Mat {
 public:
  Mat() = default;
  explicit Mat(const cv::Mat& image) : mat_(image) {}

  cv::Mat* GetOpenCVMat() { return &mat_; }
  const cv::Mat& OpenCVMat() const { return mat_; }
  void SetMat(cv::Mat image) { mat_ = std::move(image); }

  int Width() const { return mat_.cols; }
  int Height() const { return mat_.rows; }
  int Channels() const { return mat_.channels(); }
  FDDataType Type() const;

  Layout layout = Layout::HWC;

 private:
  cv::Mat mat_;
};

// Wraps caller images without copying their pixels.
Mat WrapMat(const cv::Mat& image);
std::vector<Mat> WrapMat(const std::vector<cv::Mat>& images);

// The element type of an OpenCV depth (CV_8U, CV_32F, ...).
FDDataType OpenCVDataTypeToFD(int depth);

}  // namespace nuvesk::ocr::fastdeploy::vision
