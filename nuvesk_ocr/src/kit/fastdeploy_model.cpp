/*
 * Loads a model into a runtime and passes tensors through it. SetUpModel only fills in
 * runtime_option and the accepted back ends; Initialize then runs InitRuntime, which builds
 * runtime_, and the inference calls and shape queries go through that pointer. Before it is set,
 * inference returns false and the queries return 0, an empty TensorInfo or null. SetRuntime
 * replaces the pointer without loading anything.
 */
#include "kit/fastdeploy_model.h"

#include <algorithm>
#include <utility>

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy {
namespace {

// The back ends this build can run.
bool is_available(Backend backend) { return backend == Backend::ORT; }

}  // namespace

bool FastDeployModel::InitRuntime() {
  if (runtime_option.device != Device::CPU) {
    FDERROR << "Only the CPU is supported; " << ModelName() << " cannot run on the GPU.";
    return false;
  }
  Backend chosen = runtime_option.backend;
  if (chosen == Backend::UNKNOWN) {
    // Takes the first accepted back end that can run here, so list order is preference: {ORT,
    // OPENVINO} gives ORT.
    const auto found = std::find_if(valid_cpu_backends.begin(), valid_cpu_backends.end(), is_available);
    if (found == valid_cpu_backends.end()) {
      FDERROR << "Cannot find an available backend to load " << ModelName() << ".";
      return false;
    }
    chosen = *found;
  } else if (std::find(valid_cpu_backends.begin(), valid_cpu_backends.end(), chosen) ==
                 valid_cpu_backends.end() ||
             !is_available(chosen)) {
    FDERROR << ModelName() << " cannot run with " << Str(chosen) << " on the CPU.";
    return false;
  }
  // The runtime keeps the model's bytes (a clone loads them again); a copy
  // kept here as well would only double the memory they take.
  std::string model_bytes = std::exchange(runtime_option.model_file, {});
  // Copied after the bytes were moved out, so this copy does not duplicate them. runtime_option is
  // left without them, and another InitRuntime needs SetUpModel first.
  RuntimeOption option = runtime_option;
  option.model_file = std::move(model_bytes);
  option.backend = chosen;
  auto runtime = std::make_shared<Runtime>();
  // runtime_ is replaced only after success; a failed load leaves the earlier one in place.
  if (!runtime->Init(option)) return false;
  runtime_ = std::move(runtime);
  runtime_initialized_ = true;
  return true;
}

void FastDeployModel::SetUpModel(const std::string& model_file, const std::string& params_file,
                                 const RuntimeOption& custom_option, const ModelFormat& model_format) {
  valid_cpu_backends = {Backend::ORT, Backend::OPENVINO};
  valid_gpu_backends = {Backend::ORT, Backend::TRT};
  runtime_option = custom_option;
  // These three are set after the whole-option copy, which would otherwise overwrite them.
  runtime_option.model_format = model_format;
  runtime_option.model_file = model_file;
  runtime_option.params_file = params_file;
}

bool FastDeployModel::Initialize() {
  if (!InitRuntime()) {
    FDERROR << "Failed to initialize fastdeploy backend.";
    return false;
  }
  return true;
}

bool FastDeployModel::InferReusedTensors() {
  if (reused_input_tensors_.empty()) {
    FDERROR << "No input prepared for " << ModelName() << ".";
    return false;
  }
  // OrtBackend::Infer refuses a tensor whose name is not one of the model's inputs, so the first
  // tensor takes the runtime's name, whatever it was called before.
  reused_input_tensors_[0].name = InputInfoOfRuntime(0).name;
  if (!Infer(reused_input_tensors_, &reused_output_tensors_)) {
    FDERROR << "Failed to inference by runtime.";
    return false;
  }
  return true;
}

bool FastDeployModel::Infer(std::vector<FDTensor>& input_tensors, std::vector<FDTensor>* output_tensors) {
  if (runtime_ == nullptr) {
    FDERROR << ModelName() << " has no runtime.";
    return false;
  }
  return runtime_->Infer(input_tensors, output_tensors);
}

// Uses the tensors' names as they stand, unlike InferReusedTensors.
bool FastDeployModel::Infer() { return Infer(reused_input_tensors_, &reused_output_tensors_); }

int FastDeployModel::NumInputsOfRuntime() { return runtime_ == nullptr ? 0 : runtime_->NumInputs(); }

int FastDeployModel::NumOutputsOfRuntime() { return runtime_ == nullptr ? 0 : runtime_->NumOutputs(); }

TensorInfo FastDeployModel::InputInfoOfRuntime(int index) {
  return runtime_ == nullptr ? TensorInfo{} : runtime_->GetInputInfo(index);
}

TensorInfo FastDeployModel::OutputInfoOfRuntime(int index) {
  return runtime_ == nullptr ? TensorInfo{} : runtime_->GetOutputInfo(index);
}

std::shared_ptr<Runtime> FastDeployModel::CloneRuntime() {
  return runtime_ == nullptr ? nullptr : runtime_->Clone();
}

std::shared_ptr<Runtime> FastDeployModel::CloneRuntimeOnThreads(int threads) const {
  return runtime_ == nullptr ? nullptr : runtime_->CloneOnThreads(threads);
}

// Copies of this model share runtime_ by pointer, so replacing it here leaves theirs unchanged. A
// null argument keeps the current runtime.
bool FastDeployModel::SetRuntime(std::shared_ptr<Runtime> clone_runtime) {
  if (clone_runtime == nullptr) {
    FDERROR << "No runtime given to " << ModelName() << ".";
    return false;
  }
  runtime_ = std::move(clone_runtime);
  runtime_initialized_ = true;
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy
