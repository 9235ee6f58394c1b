#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/fd_tensor.h"
#include "kit/runtime.h"
#include "kit/runtime_option.h"

namespace nuvesk::ocr::fastdeploy {

// Base of the pipeline's models: the runtime option, the back ends a model
// accepts, its runtime and the input and output tensors reused from call to
// call. A copy shares the runtime until SetRuntime gives it its own.
class FastDeployModel {
 public:
  virtual ~FastDeployModel() = default;

  // Runs the runtime on the given tensors.
  virtual bool Infer(std::vector<FDTensor>& input_tensors, std::vector<FDTensor>* output_tensors);
  // Runs the runtime from reused_input_tensors_ into reused_output_tensors_.
  virtual bool Infer();

  virtual int NumInputsOfRuntime();
  virtual int NumOutputsOfRuntime();
  virtual TensorInfo InputInfoOfRuntime(int index);
  virtual TensorInfo OutputInfoOfRuntime(int index);
  virtual bool Initialized() const { return runtime_initialized_ && initialized; }
  virtual std::string ModelName() const { return "NameUndefined"; }

  // A new runtime over the same model for a copy of this model.
  virtual std::shared_ptr<Runtime> CloneRuntime();
  // A new runtime over the same model on `threads` threads; null when this
  // model has no runtime or the copy fails.
  std::shared_ptr<Runtime> CloneRuntimeOnThreads(int threads) const;
  virtual bool SetRuntime(std::shared_ptr<Runtime> clone_runtime);

  RuntimeOption runtime_option;
  std::vector<Backend> valid_cpu_backends = {Backend::ORT};
  std::vector<Backend> valid_gpu_backends = {Backend::ORT};

 protected:
  // Chooses the back end from the accepted list for the option's device and
  // loads the model. False, with an FDERROR line, when no accepted back end
  // is available here or the model does not load.
  virtual bool InitRuntime();

  // The set-up the OCR models share: an ONNX model runs on ORT or OpenVINO
  // on the CPU and on ORT or TensorRT on the GPU; the option is copied with
  // the model (its bytes, when the option says so), parameters and format.
  void SetUpModel(const std::string& model_file, const std::string& params_file,
                  const RuntimeOption& custom_option, const ModelFormat& model_format);
  // InitRuntime, with the line "Failed to initialize fastdeploy backend."
  // when it fails.
  bool Initialize();
  // Runs the reused input tensors, the first named after the runtime's
  // first input, into the reused output tensors; logs a failure.
  bool InferReusedTensors();

  bool initialized = false;
  std::vector<FDTensor> reused_input_tensors_;
  std::vector<FDTensor> reused_output_tensors_;

 private:
  std::shared_ptr<Runtime> runtime_;
  bool runtime_initialized_ = false;
};

}  // namespace nuvesk::ocr::fastdeploy
