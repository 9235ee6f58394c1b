/*
 * Refuses a window that is empty or leaves the image, and otherwise replaces the matrix with a
 * copy of that window.
 */
#include "kit/vision/processors/crop.h"

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision {

bool Crop::ImplByOpenCV(Mat* mat) {
  if (!RequireHWC(*mat, Name())) return false;
  // The window may touch the far edges: at offset 60 in an image 100 wide, width 40 passes and 41
  // fails.
  if (offset_w_ < 0 || offset_h_ < 0 || width_ <= 0 || height_ <= 0 ||
      offset_w_ + width_ > mat->Width() || offset_h_ + height_ > mat->Height()) {
    FDERROR << "Crop: the window " << width_ << "x" << height_ << " at (" << offset_w_ << ", "
            << offset_h_ << ") does not lie inside the " << mat->Width() << "x"
            << mat->Height() << " image.";
    return false;
  }
  // The region alone would share the source's buffer; the clone has its own, with continuous rows.
  mat->SetMat((*mat->GetOpenCVMat())(cv::Rect(offset_w_, offset_h_, width_, height_)).clone());
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
