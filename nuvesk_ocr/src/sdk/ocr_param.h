#pragma once

// The OCR parameters a session keeps for its whole life: the put
// information of its current task and its share of the character
// replacement table.

#include <memory>

#include "sdk/nuvesk_code_string_binary_search.h"
#include "sdk/ocr_task_info.h"

namespace nuvesk::ocr {

class OcrParam {
 public:
  OcrParam() = default;
  OcrParam(const OcrParam&) = delete;
  OcrParam& operator=(const OcrParam&) = delete;
  // Gives the share of the replacement table back to its data set.
  virtual ~OcrParam();

  OcrTaskInfo task_info;
  // Empty when the resource folder has no usable replacement pack.
  std::shared_ptr<NuveskReplacementTable> replacement_table;
};

}  // namespace nuvesk::ocr
