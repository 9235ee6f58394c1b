/*
 * Scales an HWC image with cv::resize into a separate matrix and hands that to the Mat only at the
 * end, so an image refused by the checks keeps its old contents.
 */
#include "kit/vision/processors/resize.h"

#include <opencv2/imgproc.hpp>

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision {

bool Resize::ImplByOpenCV(Mat* mat) {
  if (!RequireHWC(*mat, Name())) return false;
  const cv::Mat& image = *mat->GetOpenCVMat();
  if (image.empty()) {
    FDERROR << "Resize: the image is empty.";
    return false;
  }
  cv::Mat resized;
  if (width_ > 0 && height_ > 0) {
    // An image already at the target size passes through without resampling.
    if (image.cols == width_ && image.rows == height_) return true;
    if (use_scale_) {
      // For 100 x 32 to 150 x 48, fx and fy are both 1.5; the empty Size makes OpenCV derive the
      // output size from them.
      const double fx = static_cast<double>(width_) / image.cols;
      const double fy = static_cast<double>(height_) / image.rows;
      cv::resize(image, resized, cv::Size(), fx, fy, interp_);
    } else {
      cv::resize(image, resized, cv::Size(width_, height_), 0, 0, interp_);
    }
  } else if (scale_w_ > 0 && scale_h_ > 0) {
    cv::resize(image, resized, cv::Size(), scale_w_, scale_h_, interp_);
  } else {
    FDERROR << "Resize: width and height, or both scale factors, must be positive.";
    return false;
  }
  mat->SetMat(std::move(resized));
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
