/*
 * Checks the border sizes and pad values against the image, then replaces the matrix with a larger
 * one framed in the constant.
 */
#include "kit/vision/processors/pad.h"

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision {

bool Pad::ImplByOpenCV(Mat* mat) {
  if (!RequireHWC(*mat, Name())) return false;
  if (top_ < 0 || bottom_ < 0 || left_ < 0 || right_ < 0) {
    FDERROR << "Pad: the padding sizes must not be negative.";
    return false;
  }
  const int channels = mat->Channels();
  // A cv::Scalar holds four values, hence the limit. The count must match even when no border is
  // to be added.
  if (static_cast<int>(value_.size()) != channels || channels > 4) {
    FDERROR << "Pad: " << value_.size() << " pad values for an image of " << channels
            << " channels; there must be one per channel, at most 4.";
    return false;
  }
  // Without borders the matrix is kept as it is, which saves a copy.
  if (top_ == 0 && bottom_ == 0 && left_ == 0 && right_ == 0) return true;
  cv::Scalar value;
  for (int c = 0; c < channels; ++c) value[c] = value_[static_cast<std::size_t>(c)];
  cv::Mat padded;
  // The element type stays the image's; a 100x32 image with right_ at 20 becomes 120x32.
  cv::copyMakeBorder((*mat->GetOpenCVMat()), padded, top_, bottom_, left_, right_,
                     cv::BORDER_CONSTANT, value);
  mat->SetMat(std::move(padded));
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
