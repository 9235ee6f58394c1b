#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvType/Ocr/batch_ocr_page.h"

namespace tolv::app {

// The saved batch recognition job, "session.json" in the job folder (see
// batch_ocr_job_file.md): the job's language and its page records in order.
struct BatchOcrJobFile {
  std::string language;
  std::vector<BatchOcrPage> pages;

  // None when the bytes are no JSON object, lack "language" (a text) or
  // "pages" (an array), or hold a page record that cannot be read.
  static std::optional<BatchOcrJobFile> decode(std::string_view bytes);
  // The compact JSON of the job; text that is not UTF-8 is written as
  // U+FFFD.
  std::string encode() const;

  bool operator==(const BatchOcrJobFile&) const = default;
};

}  // namespace tolv::app
