#pragma once

// Helpers for tests that drive sessions through the exported functions.

#include <mutex>
#include <string>
#include <vector>

#include "nuvesk_ocr.h"

namespace nuvesk::ocr::testing {

// Collects the texts a callback put delivers.
struct Collector {
  static void Collect(void* user_data, const char* line_json);

  std::vector<std::string> Lines() const;

  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

// One NuveskOCRGet: its code and the line it handed out.
struct Got {
  int code;
  bool has_line;
  std::string line;
};

Got Get(void* session);
// Gets until the task is done (a code other than 14004), waiting for the
// worker between empty answers; at most a few seconds.
std::vector<Got> GetAll(void* session);

// A callback put of `image` (its bytes) into `collector`.
int Put(void* session, const char* params, const std::string& image, Collector& collector);
int PutAsync(void* session, const char* params, const std::string& image);

}  // namespace nuvesk::ocr::testing
