#pragma once

// ONNX Runtime stays behind this private header: nothing outside the kit
// sees its types.

#include <onnxruntime_cxx_api.h>

namespace nuvesk::ocr::fastdeploy {

// The domain of the operators the kit adds to ONNX Runtime.
inline constexpr const char* kOwnOperatorDomain = "nuvesk.ocr";

// Lets a session run models that use the kit's own operators:
//   LookUp(x: uint8 tensor, table: 256 uint8) -> uint8 tensor of x's shape,
//   each byte b of x replaced by table[b]. The quantised models carry an
//   activation between two 8-bit steps as such a table.
void AddOwnOperators(Ort::SessionOptions& options);

}  // namespace nuvesk::ocr::fastdeploy
