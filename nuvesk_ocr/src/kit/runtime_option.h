#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit/fd_type.h"

namespace nuvesk::ocr::fastdeploy {

// How a model is run: device, back end, threads and where the model comes
// from. Models are taken from memory only (SetModelBuffer).
struct RuntimeOption {
  void UseCpu() { device = Device::CPU; }
  void UseGpu(int gpu_id = 0) {
    device = Device::GPU;
    device_id = gpu_id;
  }
  void UseOrtBackend() { backend = Backend::ORT; }
  // Threads of one inference; 0 or less leaves the choice to the back end.
  void SetCpuThreadNum(int thread_num) { cpu_thread_num = thread_num; }
  // The model (and parameter) bytes themselves, not paths.
  void SetModelBuffer(const std::string& model_buffer, const std::string& params_buffer = "",
                      ModelFormat format = ModelFormat::ONNX);
  // Input shapes for a TensorRT back end; kept, but without effect on ORT.
  void SetTrtInputShape(const std::string& input_name, const std::vector<int32_t>& min_shape,
                        const std::vector<int32_t>& opt_shape = {},
                        const std::vector<int32_t>& max_shape = {});

  Device device = Device::CPU;
  int device_id = 0;
  Backend backend = Backend::UNKNOWN;
  int cpu_thread_num = -1;
  std::string model_file;
  std::string params_file;
  ModelFormat model_format = ModelFormat::ONNX;
  bool model_from_memory_ = false;
  std::map<std::string, std::vector<int32_t>> trt_min_shape;
  std::map<std::string, std::vector<int32_t>> trt_opt_shape;
  std::map<std::string, std::vector<int32_t>> trt_max_shape;
};

}  // namespace nuvesk::ocr::fastdeploy
