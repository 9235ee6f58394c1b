#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// The words of a tesseract language model's word list, in the list's order:
// the model file unpacked by combine_tessdata -u and its word graph listed by
// dawg2wordlist (both from tesseract-ocr), in a temporary folder that is
// removed afterwards. The words are what the list holds, unfiltered.
ime::Result<std::vector<std::string>> read_tesseract_words(const std::filesystem::path& traineddata);

}  // namespace tolv::langdata
