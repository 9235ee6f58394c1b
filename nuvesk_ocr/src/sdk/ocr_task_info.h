#pragma once

// The put information of a session's current task: the put type, callback
// and user data fixed by the task's first put, those of the put under way,
// and the task's put keys, which must stay the same within a task.

#include <string>

#include "nuvesk_ocr.h"
#include "sdk/nuvesk_inter_types.h"
#include "sdk/nuvesk_param_parser.h"

namespace nuvesk::ocr {

// What a put brings with it: its put type, callback and user data.
struct PutRequest {
  PutType type = PutType::kNone;
  NuveskOCRResultCallback callback = nullptr;
  void* user_data = nullptr;

  bool operator==(const PutRequest&) const = default;
};

class OcrTaskInfo {
 public:
  OcrTaskInfo() = default;
  OcrTaskInfo(const OcrTaskInfo&) = default;
  OcrTaskInfo& operator=(const OcrTaskInfo&) = default;
  virtual ~OcrTaskInfo() = default;

  // Checks the put keys of `params` ("file_format" empty or "pdf", "pdf_type"
  // "vector" or "scanning", "out_type" "text" or "docx"; absent or empty keys
  // take these defaults) and, once the task has its first put, that the
  // current put and the keys match the task's. The first put of a task fixes
  // them. 0, 12001 or 12046, logged; a refusal changes nothing.
  int CheckAndReadParam(const CNuveskParamParser& params);

  // Starts an empty task: no task put, default put keys. The current put is
  // kept.
  void ResetTask();

  PutRequest task;
  PutRequest current;
  std::string file_format;
  std::string out_type = "text";
  std::string pdf_type = "vector";
};

}  // namespace nuvesk::ocr
