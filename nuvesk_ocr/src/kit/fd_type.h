#pragma once

#include <cstddef>
#include <string>

namespace nuvesk::ocr::fastdeploy {

// Element type of a tensor.
enum class FDDataType { BOOL, INT16, INT32, INT64, FP16, FP32, FP64, UINT8, INT8, UNKNOWN };

enum class Device { CPU, GPU };

// Inference back ends a model may accept. Only ORT (ONNX Runtime) is built
// in; the others exist so that models can name what they would accept.
enum class Backend { UNKNOWN, ORT, TRT, PDINFER, POROS, OPENVINO, LITE };

// Model file formats; the values are those stored in model settings.
enum ModelFormat { AUTOREC = 0, PADDLE = 1, ONNX = 2, RKNN = 3, TORCHSCRIPT = 4, SOPHGO = 5 };

// Bytes per element; 0 for UNKNOWN.
std::size_t FDDataTypeSize(FDDataType type);
std::string Str(FDDataType type);
std::string Str(Backend backend);

}  // namespace nuvesk::ocr::fastdeploy
