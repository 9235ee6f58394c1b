/*
 * Maps the kit's enums to element sizes and printable names, with a fallback after each switch for
 * values outside the enum.
 */
#include "kit/fd_type.h"

namespace nuvesk::ocr::fastdeploy {

// FDTensor::Nbytes multiplies the element count by this, so 46080 FP32 elements take 184320 bytes
// and an UNKNOWN tensor takes none.
std::size_t FDDataTypeSize(FDDataType type) {
  switch (type) {
    case FDDataType::BOOL:
    case FDDataType::UINT8:
    case FDDataType::INT8:
      return 1;
    case FDDataType::INT16:
    case FDDataType::FP16:
      return 2;
    case FDDataType::INT32:
    case FDDataType::FP32:
      return 4;
    case FDDataType::INT64:
    case FDDataType::FP64:
      return 8;
    case FDDataType::UNKNOWN:
      return 0;
  }
  // Reached only by a value cast in from outside the enumerators; with no default label, compilers
  // can warn about an enumerator left out above.
  return 0;
}

std::string Str(FDDataType type) {
  switch (type) {
    case FDDataType::BOOL: return "FDDataType::BOOL";
    case FDDataType::INT16: return "FDDataType::INT16";
    case FDDataType::INT32: return "FDDataType::INT32";
    case FDDataType::INT64: return "FDDataType::INT64";
    case FDDataType::FP16: return "FDDataType::FP16";
    case FDDataType::FP32: return "FDDataType::FP32";
    case FDDataType::FP64: return "FDDataType::FP64";
    case FDDataType::UINT8: return "FDDataType::UINT8";
    case FDDataType::INT8: return "FDDataType::INT8";
    case FDDataType::UNKNOWN: return "FDDataType::UNKNOWN";
  }
  return "FDDataType::UNKNOWN";
}

// FastDeployModel::InitRuntime puts this name in its error line when the requested back end cannot
// run.
std::string Str(Backend backend) {
  switch (backend) {
    case Backend::UNKNOWN: return "Backend::UNKNOWN";
    case Backend::ORT: return "Backend::ORT";
    case Backend::TRT: return "Backend::TRT";
    case Backend::PDINFER: return "Backend::PDINFER";
    case Backend::POROS: return "Backend::POROS";
    case Backend::OPENVINO: return "Backend::OPENVINO";
    case Backend::LITE: return "Backend::LITE";
  }
  return "Backend::UNKNOWN";
}

}  // namespace nuvesk::ocr::fastdeploy
