// Fuzz target of the parameter strings the host application passes to
// session begin and every put. Besides not crashing: every value handed out
// is non-empty, trimmed and comma-free and reads back from "key=value"; the
// typed readers answer only with their own codes and leave their output
// alone when they refuse; parsing replaces the previous map entirely.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "nuvesk_ocr.h"
#include "sdk/nuvesk_param_parser.h"
#include "sdk/nuvesk_sdk_param_parser.h"
#include "sdk/ocr_task_info.h"

namespace {

using namespace nuvesk::ocr;

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr const char* kKeys[] = {
    "engine_type",    "res_dir",      "hardware",   "language", "mode",        "res_file_prefix", "warmup",
    "hardware_index", "max_side_len", "input_mode", "async",    "file_format", "pdf_type",        "out_type",
};

bool OneOf(int code, std::initializer_list<int> codes) {
  for (const int accepted : codes) {
    if (code == accepted) return true;
  }
  return false;
}

void CheckValues(const CNuveskParamParser& parsed) {
  for (const char* key : kKeys) {
    const char* value = nullptr;
    const bool present = parsed.GetValue(key, &value);
    require(present == parsed.IsKeyExist(key));
    if (value == nullptr) continue;
    require(present);
    const std::string text = value;
    require(!text.empty() && text.front() != ' ' && text.back() != ' ');
    require(text.find(',') == std::string::npos);
    CNuveskParamParser again;
    again.Parser((std::string(key) + "=" + text).c_str());
    const char* reread = nullptr;
    require(again.GetValue(key, &reread) && reread != nullptr && text == reread);
  }
}

void CheckReaders(const CNuveskParamParser& parsed) {
  bool cloud = true;
  if (!IsCloudEngine(parsed, cloud)) require(!cloud);

  const char* dir = nullptr;
  const int dir_code = CNuveskSDKParamParser::GetResourceDataDir(parsed, &dir);
  require(OneOf(dir_code, {NUVESK_OCR_OK, NUVESK_OCR_RES_DIR_NOT_SET}));
  require((dir_code == NUVESK_OCR_OK) == (dir != nullptr));

  t_e_nuvesk_in mode = kInputContinue;
  if (CNuveskSDKParamParser::InputMode(parsed, mode) != NUVESK_OCR_OK) require(mode == kInputContinue);
  require(mode == kInputOnce || mode == kInputContinue || mode == kInputEnd);

  int hardware = -7;
  const int hardware_code = CNuveskSDKParamParser::Hardware(parsed, hardware);
  require(OneOf(hardware_code, {NUVESK_OCR_OK, NUVESK_OCR_INVALID_HARDWARE}));
  require((hardware_code == NUVESK_OCR_OK) == (hardware != -7));

  int ocr_mode = -7;
  const int mode_code = CNuveskSDKParamParser::OCRMode(parsed, ocr_mode);
  require(OneOf(mode_code, {NUVESK_OCR_OK, NUVESK_OCR_INVALID_MODE}));
  require((mode_code == NUVESK_OCR_OK) == (ocr_mode != -7));

  for (const bool required : {false, true}) {
    std::string language = "previous";
    const int code = CNuveskSDKParamParser::Language(1, parsed, language, required);
    require(OneOf(code, {NUVESK_OCR_OK, NUVESK_OCR_INVALID_LANGUAGE}));
    require(code == NUVESK_OCR_OK || (required && language.empty()));
  }

  require(!CNuveskSDKParamParser::CheckIsKeyOn(parsed, "async", false) ||
          CNuveskSDKParamParser::CheckIsKeyOn(parsed, "async", true));
  int index = 0;
  parsed.GetValue("hardware_index", index);

  // The first put of a task fixes its keys; the same keys then agree.
  OcrTaskInfo task;
  task.current = {PutType::kCallback, nullptr, nullptr};
  const int first = task.CheckAndReadParam(parsed);
  require(OneOf(first, {NUVESK_OCR_OK, NUVESK_OCR_INVALID_ARGUMENT}));
  require(first != NUVESK_OCR_OK || task.CheckAndReadParam(parsed) == NUVESK_OCR_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The interface takes NUL-terminated strings: the text ends at a NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  CNuveskParamParser parsed;
  parsed.Parser("res_dir=/stale,input_mode=end,hardware=gpu1");
  parsed.Parser(text.c_str());
  CNuveskParamParser fresh;
  fresh.Parser(text.c_str());
  for (const char* key : kKeys) require(parsed.IsKeyExist(key) == fresh.IsKeyExist(key));
  CheckValues(parsed);
  CheckReaders(parsed);
  return 0;
}
