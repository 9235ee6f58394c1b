#include "sdk/nuvesk_engine_param_transform.h"

#include <string>

#include "sdk/nuvesk_sdk_param_parser.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {

int CNuveskEngineParamTransform::HardwareToEngine(int hardware) {
  constexpr int kEngineGpu0 = 2;
  if (hardware == kHardwareCpuFast) return 0;
  if (hardware == kHardwareCpuSlow) return 1;
  if (hardware == 4) return kEngineGpu0;
  for (int gpu = 0; gpu < 8; ++gpu) {
    if (hardware == kHardwareGpuBase + (8 << gpu)) return kEngineGpu0 + gpu;
  }
  NUVESK_OCR_LOG_E("unknown hardware " + std::to_string(hardware));
  return 10;
}

int CNuveskEngineParamTransform::OCRModeToEngine(int ocr_mode) {
  switch (ocr_mode) {
    case kOcrModeChar:
      return 0;
    case kOcrModeRow:
      return 1;
    case kOcrModeMultiRow:
      return 2;
    default:
      NUVESK_OCR_LOG_E("unknown ocr mode " + std::to_string(ocr_mode));
      return 3;
  }
}

}  // namespace nuvesk::ocr
