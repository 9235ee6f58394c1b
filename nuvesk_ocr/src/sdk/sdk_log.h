#pragma once

#include <string_view>

// Log lines of the OCR library go through the level functions of
// nuvesk_common with the reporting function's name and line.
#define NUVESK_OCR_LOG_I(text) ::nuvesk::ocr::log_info((text), __FILE__, __func__, __LINE__)
#define NUVESK_OCR_LOG_W(text) ::nuvesk::ocr::log_warning((text), __FILE__, __func__, __LINE__)
#define NUVESK_OCR_LOG_E(text) ::nuvesk::ocr::log_error((text), __FILE__, __func__, __LINE__)

namespace nuvesk::ocr {

void log_info(std::string_view text, const char* file, const char* function, int line);
void log_warning(std::string_view text, const char* file, const char* function, int line);
void log_error(std::string_view text, const char* file, const char* function, int line);

}  // namespace nuvesk::ocr
