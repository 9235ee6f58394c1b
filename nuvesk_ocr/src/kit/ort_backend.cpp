#include "kit/ort_backend_p.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>
#include <string_view>

#include "kit/fd_logger.h"
#include "kit/own_operators.h"

namespace nuvesk::ocr::fastdeploy {
namespace {

// One environment per process, made on first use.
Ort::Env& environment() {
  static Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "nuvesk_ocr");
  return env;
}

FDDataType from_onnx(ONNXTensorElementDataType type) {
  switch (type) {
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL:
      return FDDataType::BOOL;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT16:
      return FDDataType::INT16;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32:
      return FDDataType::INT32;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64:
      return FDDataType::INT64;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16:
      return FDDataType::FP16;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT:
      return FDDataType::FP32;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE:
      return FDDataType::FP64;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8:
      return FDDataType::UINT8;
    case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT8:
      return FDDataType::INT8;
    default:
      return FDDataType::UNKNOWN;
  }
}

ONNXTensorElementDataType to_onnx(FDDataType type) {
  switch (type) {
    case FDDataType::BOOL:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL;
    case FDDataType::INT16:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT16;
    case FDDataType::INT32:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32;
    case FDDataType::INT64:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
    case FDDataType::FP16:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16;
    case FDDataType::FP32:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
    case FDDataType::FP64:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE;
    case FDDataType::UINT8:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8;
    case FDDataType::INT8:
      return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT8;
    case FDDataType::UNKNOWN:
      break;
  }
  return ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
}

TensorInfo info_of(const std::string& name, const Ort::TypeInfo& type) {
  const auto tensor = type.GetTensorTypeAndShapeInfo();
  return TensorInfo{name, tensor.GetShape(), from_onnx(tensor.GetElementType())};
}

std::mutex arena_lock;
int arena_users = 0;

}  // namespace

// The arena grows by what is asked, not by doubling, which would hold up to
// twice the need.
SharedArenaUse::SharedArenaUse() {
  std::lock_guard guard(arena_lock);
  if (arena_users == 0) {
    const Ort::MemoryInfo cpu = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    environment().CreateAndRegisterAllocator(cpu, Ort::ArenaCfg(0, -1, -1, -1));
  }
  ++arena_users;
}

SharedArenaUse::~SharedArenaUse() {
  std::lock_guard guard(arena_lock);
  if (--arena_users > 0) return;
  try {
    environment().UnregisterAllocator(Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault));
  } catch (const std::exception& e) {
    FDERROR << "Cannot let go of the shared working memory: " << e.what();
  }
}

int SharedArenaUsers() {
  std::lock_guard guard(arena_lock);
  return arena_users;
}

void PrepareRuntimeEnvironment() { environment(); }

bool OrtBackend::Init(const RuntimeOption& option) {
  if (!option.model_from_memory_) {
    FDERROR << "The model must be given in memory with RuntimeOption::SetModelBuffer.";
    return false;
  }
  if (option.model_format != ModelFormat::ONNX) {
    FDERROR << "ONNX Runtime only loads models in ONNX format.";
    return false;
  }
  try {
    Ort::SessionOptions session_options;
    if (option.cpu_thread_num > 0) session_options.SetIntraOpNumThreads(option.cpu_thread_num);
    // A thread that spins while it waits for work burns a core another
    // process could use, and on a busy machine makes every read slower: on
    // eight loaded cores, two spinning threads took 2.4 times the CPU and
    // the wall time of one.
    session_options.AddConfigEntry("session.intra_op.allow_spinning", "0");
    session_options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
    // Denormal floats run through slow microcode paths; the OCR models lose
    // nothing when they are flushed to zero, and recognition gets about 15%
    // faster.
    session_options.AddConfigEntry("session.set_denormal_as_zero", "1");
    // Line images differ in width from call to call: a memory plan kept per
    // input shape only grows the process (by a sixth of its peak on the
    // benchmark's pages) and saves no time.
    session_options.DisableMemPattern();
    session_options.AddConfigEntry("session.use_env_allocators", "1");
    AddOwnOperators(session_options);
    auto arena = std::make_unique<SharedArenaUse>();
    Ort::Session session(environment(), option.model_file.data(), option.model_file.size(), session_options);
    Ort::AllocatorWithDefaultOptions allocator;
    std::vector<TensorInfo> inputs;
    for (std::size_t i = 0; i < session.GetInputCount(); ++i) {
      inputs.push_back(
          info_of(session.GetInputNameAllocated(i, allocator).get(), session.GetInputTypeInfo(i)));
    }
    std::vector<TensorInfo> outputs;
    for (std::size_t i = 0; i < session.GetOutputCount(); ++i) {
      outputs.push_back(
          info_of(session.GetOutputNameAllocated(i, allocator).get(), session.GetOutputTypeInfo(i)));
    }
    session_ = Ort::Session{nullptr};
    arena_ = std::move(arena);
    session_ = std::move(session);
    inputs_ = std::move(inputs);
    outputs_ = std::move(outputs);
  } catch (const std::exception& e) {
    FDERROR << "Failed to load the model into ONNX Runtime: " << e.what();
    return false;
  }
  return true;
}

bool OrtBackend::Infer(std::vector<FDTensor>& inputs, std::vector<FDTensor>* outputs) {
  if (!session_) {
    FDERROR << "The runtime is not initialized.";
    return false;
  }
  if (inputs.size() != inputs_.size()) {
    FDERROR << "The size of inputs (" << inputs.size() << ") should keep same with the inputs of this model ("
            << inputs_.size() << ").";
    return false;
  }
  try {
    const Ort::MemoryInfo memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    std::vector<const char*> input_names;
    std::vector<Ort::Value> input_values;
    for (FDTensor& tensor : inputs) {
      const bool known = std::any_of(inputs_.begin(), inputs_.end(),
                                     [&](const TensorInfo& info) { return info.name == tensor.name; });
      if (!known) {
        FDERROR << "The model has no input named \"" << tensor.name << "\".";
        return false;
      }
      input_names.push_back(tensor.name.c_str());
      input_values.push_back(Ort::Value::CreateTensor(memory, tensor.Data(), tensor.Nbytes(),
                                                      tensor.shape.data(), tensor.shape.size(),
                                                      to_onnx(tensor.dtype)));
    }
    std::vector<const char*> output_names;
    for (const TensorInfo& info : outputs_) output_names.push_back(info.name.c_str());
    std::vector<Ort::Value> results =
        session_.Run(Ort::RunOptions{nullptr}, input_names.data(), input_values.data(), input_values.size(),
                     output_names.data(), output_names.size());
    outputs->resize(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      auto holder = std::make_shared<Ort::Value>(std::move(results[i]));
      const auto shape_info = holder->GetTensorTypeAndShapeInfo();
      FDTensor& out = (*outputs)[i];
      out.name = outputs_[i].name;
      out.SetExternalData(shape_info.GetShape(), from_onnx(shape_info.GetElementType()),
                          holder->GetTensorMutableRawData(), Device::CPU, holder);
    }
  } catch (const std::exception& e) {
    // ONNX Runtime hands an allocation failure back as a status text; it is
    // raised again as one, so that it is not taken for a bad input.
    const std::string_view what = e.what();
    if (what.find("bad_alloc") != std::string_view::npos ||
        what.find("Failed to allocate memory") != std::string_view::npos) {
      throw std::bad_alloc();
    }
    FDERROR << "ONNX Runtime failed to run the model: " << e.what();
    return false;
  }
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy
