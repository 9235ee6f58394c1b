#pragma once

// Typed readers of single keys of a parsed parameter string, with their
// defaults, accepted values and codes. A reader leaves its output unchanged
// on a bad value; only GetResourceDataDir and the required form of Language
// log, the callers log the other refusals.

#include <string>

#include "sdk/nuvesk_inter_types.h"
#include "sdk/nuvesk_param_parser.h"

namespace nuvesk::ocr {

// Hardware codes of the "hardware" key.
inline constexpr int kHardwareCpuFast = 1;
inline constexpr int kHardwareCpuSlow = 2;
// "gpuN" is kHardwareGpuBase + (8 << N); "gpu" is "gpu0".
inline constexpr int kHardwareGpuBase = 0x10000000;

// OCR mode codes of the "mode" key.
inline constexpr int kOcrModeChar = 1;
inline constexpr int kOcrModeRow = 2;
inline constexpr int kOcrModeColumn = 4;
inline constexpr int kOcrModeMultiRow = 8;
inline constexpr int kOcrModeMultiColumn = 16;

// "engine_type": absent, empty or "local" is the on-device engine, "cloud"
// sets `cloud`. Returns whether the value is valid.
bool IsCloudEngine(const CNuveskParamParser& params, bool& cloud);

class CNuveskSDKParamParser {
 public:
  // "res_dir": 0 with `*dir` pointing into the parser, or 12003 (logged) with
  // `*dir` null.
  static int GetResourceDataDir(const CNuveskParamParser& params, const char** dir);

  // "on" is true and "off" false; absent, empty or any other value gives the
  // default, except that "off" always gives false.
  static bool CheckIsKeyOn(const CNuveskParamParser& params, const char* key, bool default_value);

  // "input_mode": "once", "continue" or "end"; absent or empty keeps `mode`.
  // 0 or 12019.
  static int InputMode(const CNuveskParamParser& params, t_e_nuvesk_in& mode);

  // "hardware": absent or empty is "cpu_slow". 0 or 12013.
  static int Hardware(const CNuveskParamParser& params, int& hardware);

  // "language", with "mon_i" and "kaz_i" (first occurrence of each) turned
  // into "mon" and "kaz". Absent or empty: an empty language, or 12028 when
  // `required` (logged with the ability).
  static int Language(int ability, const CNuveskParamParser& params, std::string& language, bool required);

  // "mode": absent or empty is "multi_row". 0 or 12034.
  static int OCRMode(const CNuveskParamParser& params, int& mode);
};

}  // namespace nuvesk::ocr
