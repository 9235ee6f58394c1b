#include "sdk/ocr_task_info.h"

#include <string_view>

#include "sdk/sdk_log.h"

namespace nuvesk::ocr {
namespace {

std::string ValueOr(const CNuveskParamParser& params, const char* key, std::string_view fallback) {
  const char* value = nullptr;
  params.GetValue(key, &value);
  return std::string(value != nullptr ? value : fallback);
}

}  // namespace

int OcrTaskInfo::CheckAndReadParam(const CNuveskParamParser& params) {
  const std::string new_file_format = ValueOr(params, "file_format", "");
  const std::string new_pdf_type = ValueOr(params, "pdf_type", "vector");
  const std::string new_out_type = ValueOr(params, "out_type", "text");
  if (!new_file_format.empty() && new_file_format != "pdf") {
    NUVESK_OCR_LOG_E("file format " + new_file_format + " invalid");
    return NUVESK_OCR_INVALID_ARGUMENT;
  }
  if (new_pdf_type != "vector" && new_pdf_type != "scanning") {
    NUVESK_OCR_LOG_E("pdf type " + new_pdf_type + " invalid");
    return NUVESK_OCR_INVALID_ARGUMENT;
  }
  if (new_out_type != "text" && new_out_type != "docx") {
    NUVESK_OCR_LOG_E("out type " + new_out_type + " invalid");
    return NUVESK_OCR_INVALID_ARGUMENT;
  }
  if (task.type == PutType::kNone) {
    task = current;
    file_format = new_file_format;
    pdf_type = new_pdf_type;
    out_type = new_out_type;
    return NUVESK_OCR_OK;
  }
  if (current != task) {
    NUVESK_OCR_LOG_E("put type info inconsistent");
    return NUVESK_OCR_TASK_INCONSISTENT;
  }
  if (new_file_format != file_format || new_pdf_type != pdf_type || new_out_type != out_type) {
    NUVESK_OCR_LOG_E("put data param info inconsistent");
    return NUVESK_OCR_TASK_INCONSISTENT;
  }
  return NUVESK_OCR_OK;
}

void OcrTaskInfo::ResetTask() {
  task = PutRequest{};
  file_format.clear();
  out_type = "text";
  pdf_type = "vector";
}

}  // namespace nuvesk::ocr
