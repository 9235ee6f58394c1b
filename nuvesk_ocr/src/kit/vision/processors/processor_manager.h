#pragma once

#include <vector>

#include "kit/fd_tensor.h"
#include "kit/vision/mat.h"
#include "kit/vision/mat_batch.h"

namespace nuvesk::ocr::fastdeploy::vision {

// Base of the models' pre-processors: Run hands a batch of images to the
// derived class's Apply, which fills the output tensors. The batch tensor
// lives in this object and is reused from call to call.
class ProcessorManager {
 public:
  virtual ~ProcessorManager() = default;

  // False, with an FDERROR line, for an empty image list; else Apply's result.
  bool Run(std::vector<Mat>* images, std::vector<FDTensor>* outputs);
  virtual bool Apply(FDMatBatch* image_batch, std::vector<FDTensor>* outputs) = 0;

 protected:
  FDTensor batch_tensor_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision
