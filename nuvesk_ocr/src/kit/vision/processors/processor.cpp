/*
 * Runs a single-image operator over a batch and gives operators a shared layout check.
 */
#include "kit/vision/processors/processor.h"

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision {

bool Processor::ImplByOpenCV(FDMatBatch* mat_batch) {
  if (mat_batch == nullptr || mat_batch->mats == nullptr) return false;
  for (Mat& mat : *mat_batch->mats) {
    // Images before the refused one keep their changes, so false can leave a batch partly
    // processed.
    if (!ImplByOpenCV(&mat)) return false;
  }
  return true;
}

bool RequireHWC(const Mat& mat, const std::string& name) {
  if (mat.layout == Layout::HWC) return true;
  FDERROR << name << " only works on images in HWC layout.";
  return false;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
