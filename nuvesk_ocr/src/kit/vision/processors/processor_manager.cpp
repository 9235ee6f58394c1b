/*
 * Refuses a null or empty image list, then hands the images to Apply as a batch.
 */
#include "kit/vision/processors/processor_manager.h"

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision {

bool ProcessorManager::Run(std::vector<Mat>* images, std::vector<FDTensor>* outputs) {
  if (images == nullptr || images->empty()) {
    FDERROR << "The size of input images should be greater than 0.";
    return false;
  }
  // The batch only points at batch_tensor_, so each Run packs into the same tensor.
  FDMatBatch batch(images, &batch_tensor_);
  return Apply(&batch, outputs);
}

}  // namespace nuvesk::ocr::fastdeploy::vision
