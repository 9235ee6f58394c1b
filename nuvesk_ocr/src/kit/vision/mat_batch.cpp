/*
 * Checks that the images of a batch agree with the first one, then copies them back to back into
 * the caller's cache tensor.
 */
#include "kit/vision/mat_batch.h"

#include <cstring>

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision {

FDTensor* FDMatBatch::Tensor() {
  if (mats == nullptr || mats->empty()) {
    FDERROR << "The batch holds no image.";
    return nullptr;
  }
  const Mat& first = mats->front();
  for (const Mat& mat : *mats) {
    if (mat.Width() != first.Width() || mat.Height() != first.Height() ||
        mat.Channels() != first.Channels() || mat.Type() != first.Type() ||
        mat.layout != first.layout) {
      FDERROR << "The images of a batch must have one size, type and layout.";
      return nullptr;
    }
  }
  const int64_t n = static_cast<int64_t>(mats->size());
  const int64_t c = first.Channels();
  const int64_t h = first.Height();
  const int64_t w = first.Width();
  const std::vector<int64_t> shape =
      first.layout == Layout::CHW ? std::vector<int64_t>{n, c, h, w}
                                  : std::vector<int64_t>{n, h, w, c};
  cache_->Resize(shape, first.Type());
  // The images are equal in size, so the division is exact: two 4x2 UINT8 images of 3 channels
  // make 48 bytes, 24 each, and the second starts at byte 24.
  const std::size_t image_bytes = cache_->Nbytes() / mats->size();
  auto* out = static_cast<std::uint8_t*>(cache_->MutableData());
  for (std::size_t i = 0; i < mats->size(); ++i) {
    cv::Mat image = (*mats)[i].OpenCVMat();
    // The copy below needs rows without gaps, which a view into a larger image has. Only the local
    // header is replaced, not the batch's matrix.
    if (!image.isContinuous()) image = image.clone();
    std::memcpy(out + i * image_bytes, image.data, image_bytes);
  }
  // This is the cache itself, so packing into it again overwrites the result.
  return cache_;
}

}  // namespace nuvesk::ocr::fastdeploy::vision
