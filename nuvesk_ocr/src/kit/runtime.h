#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/fd_tensor.h"
#include "kit/fd_type.h"
#include "kit/runtime_option.h"

namespace nuvesk::ocr::fastdeploy {

struct TensorInfo {
  std::string name;
  // -1 marks a dimension the model leaves open.
  std::vector<int64_t> shape;
  FDDataType dtype = FDDataType::UNKNOWN;
};

class OrtBackend;

// Makes the process's ONNX Runtime environment now. An object that keeps
// loaded models for the life of the process calls it before it is built, so
// that it is destroyed before the environment its models need.
void PrepareRuntimeEnvironment();

// One loaded model on ONNX Runtime. Failures are logged through FDERROR and
// reported as false; no exception leaves these calls.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Loads the model bytes of `runtime_option` (SetModelBuffer, ONNX only).
  bool Init(const RuntimeOption& runtime_option);
  // Runs the model. Inputs are matched to the model's inputs by name and
  // read in place; outputs are resized to the model's outputs, named after
  // them, and refer to the memory the back end produced (no copy).
  bool Infer(std::vector<FDTensor>& inputs, std::vector<FDTensor>* outputs);

  int NumInputs() const;
  int NumOutputs() const;
  TensorInfo GetInputInfo(int index) const;
  TensorInfo GetOutputInfo(int index) const;
  std::vector<TensorInfo> GetInputInfos() const;
  std::vector<TensorInfo> GetOutputInfos() const;

  // A second runtime over the same model with its own session; null when
  // this one is not initialised or the copy fails.
  std::shared_ptr<Runtime> Clone() const;
  // The same on `threads` threads.
  std::shared_ptr<Runtime> CloneOnThreads(int threads) const;

  RuntimeOption option;

 private:
  std::unique_ptr<OrtBackend> backend_;
};

}  // namespace nuvesk::ocr::fastdeploy
