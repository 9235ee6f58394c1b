#pragma once

// ONNX Runtime stays behind this private header: nothing outside the kit
// sees its types.

#include <memory>
#include <vector>

#include <onnxruntime_cxx_api.h>

#include "kit/runtime.h"
#include "kit/shared_arena.h"

namespace nuvesk::ocr::fastdeploy {

class OrtBackend {
 public:
  bool Init(const RuntimeOption& option);
  bool Infer(std::vector<FDTensor>& inputs, std::vector<FDTensor>* outputs);

  const std::vector<TensorInfo>& inputs() const { return inputs_; }
  const std::vector<TensorInfo>& outputs() const { return outputs_; }

 private:
  // Declared before the session, which must end first.
  std::unique_ptr<SharedArenaUse> arena_;
  Ort::Session session_{nullptr};
  std::vector<TensorInfo> inputs_;
  std::vector<TensorInfo> outputs_;
};

}  // namespace nuvesk::ocr::fastdeploy
