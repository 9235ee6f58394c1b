#pragma once

// The engine's values for a session's hardware choice and OCR mode.

namespace nuvesk::ocr {

class CNuveskEngineParamTransform {
 public:
  // "cpu_fast" 0, "cpu_slow" 1, code 4 and "gpu"/"gpu0" 2, "gpu1" to "gpu7"
  // 3 to 9; any other value 10, logged.
  static int HardwareToEngine(int hardware);
  // "char" 0, "row" 1, "multi_row" 2; any other mode 3, logged.
  static int OCRModeToEngine(int ocr_mode);
};

}  // namespace nuvesk::ocr
