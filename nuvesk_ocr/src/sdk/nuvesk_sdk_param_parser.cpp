#include "sdk/nuvesk_sdk_param_parser.h"

#include <cstring>
#include <string_view>

#include "nuvesk_ocr.h"
#include "sdk/sdk_log.h"

namespace nuvesk::ocr {
namespace {

// The key's value when present and not empty, else null.
const char* ValueOf(const CNuveskParamParser& params, const char* key) {
  const char* value = nullptr;
  params.GetValue(key, &value);
  return value;
}

bool Is(const char* value, std::string_view expected) { return value != nullptr && value == expected; }

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

bool IsCloudEngine(const CNuveskParamParser& params, bool& cloud) {
  cloud = false;
  const char* value = ValueOf(params, "engine_type");
  if (value == nullptr || Is(value, "local")) return true;
  if (Is(value, "cloud")) {
    cloud = true;
    return true;
  }
  return false;
}

int CNuveskSDKParamParser::GetResourceDataDir(const CNuveskParamParser& params, const char** dir) {
  *dir = ValueOf(params, "res_dir");
  if (*dir != nullptr) return NUVESK_OCR_OK;
  NUVESK_OCR_LOG_E("session param \"res_dir\" is not set");
  return NUVESK_OCR_RES_DIR_NOT_SET;
}

bool CNuveskSDKParamParser::CheckIsKeyOn(const CNuveskParamParser& params, const char* key,
                                         bool default_value) {
  const char* value = ValueOf(params, key);
  if (Is(value, "on")) return true;
  if (Is(value, "off")) return false;
  return default_value;
}

int CNuveskSDKParamParser::InputMode(const CNuveskParamParser& params, t_e_nuvesk_in& mode) {
  const char* value = ValueOf(params, "input_mode");
  if (value == nullptr) return NUVESK_OCR_OK;
  if (Is(value, "once")) {
    mode = kInputOnce;
  } else if (Is(value, "continue")) {
    mode = kInputContinue;
  } else if (Is(value, "end")) {
    mode = kInputEnd;
  } else {
    return NUVESK_OCR_INVALID_INPUT_MODE;
  }
  return NUVESK_OCR_OK;
}

int CNuveskSDKParamParser::Hardware(const CNuveskParamParser& params, int& hardware) {
  const char* value = ValueOf(params, "hardware");
  if (value == nullptr || Is(value, "cpu_slow")) {
    hardware = kHardwareCpuSlow;
    return NUVESK_OCR_OK;
  }
  if (Is(value, "cpu_fast")) {
    hardware = kHardwareCpuFast;
    return NUVESK_OCR_OK;
  }
  if (Is(value, "gpu")) {
    hardware = kHardwareGpuBase + 8;
    return NUVESK_OCR_OK;
  }
  // "gpu0" to "gpu7".
  if (std::strlen(value) == 4 && std::strncmp(value, "gpu", 3) == 0 && value[3] >= '0' && value[3] <= '7') {
    hardware = kHardwareGpuBase + (8 << (value[3] - '0'));
    return NUVESK_OCR_OK;
  }
  return NUVESK_OCR_INVALID_HARDWARE;
}

int CNuveskSDKParamParser::Language(int ability, const CNuveskParamParser& params, std::string& language,
                                    bool required) {
  language.clear();
  if (const char* value = ValueOf(params, "language")) {
    language = value;
  } else if (required) {
    NUVESK_OCR_LOG_E("ability " + std::to_string(ability) + " param \"language\" is invalid");
    return NUVESK_OCR_INVALID_LANGUAGE;
  }
  ReplaceFirst(language, "mon_i", "mon");
  ReplaceFirst(language, "kaz_i", "kaz");
  return NUVESK_OCR_OK;
}

int CNuveskSDKParamParser::OCRMode(const CNuveskParamParser& params, int& mode) {
  struct Name {
    std::string_view text;
    int code;
  };
  static constexpr Name kModes[] = {{"char", kOcrModeChar},
                                    {"row", kOcrModeRow},
                                    {"column", kOcrModeColumn},
                                    {"multi_row", kOcrModeMultiRow},
                                    {"multi_column", kOcrModeMultiColumn}};
  const char* value = ValueOf(params, "mode");
  if (value == nullptr) {
    mode = kOcrModeMultiRow;
    return NUVESK_OCR_OK;
  }
  for (const Name& name : kModes) {
    if (Is(value, name.text)) {
      mode = name.code;
      return NUVESK_OCR_OK;
    }
  }
  return NUVESK_OCR_INVALID_MODE;
}

}  // namespace nuvesk::ocr
