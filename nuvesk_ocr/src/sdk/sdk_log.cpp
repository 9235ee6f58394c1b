/*
 * Turns the OCR library's text log lines into the stringstream that the NuveskLog level functions
 * take, with one shared helper and one entry function per level.
 */
#include "sdk/sdk_log.h"

#include <sstream>

#include "nuvesk_sdk_log.h"

namespace nuvesk::ocr {
namespace {

using LevelFunction = void (*)(const std::stringstream&, const char*, const char*, int);

void log_with(LevelFunction level, std::string_view text, const char* file, const char* function,
              int line) {
  std::stringstream message;
  // A string_view is streamed by its length, so the text needs no closing NUL.
  message << text;
  level(message, file, function, line);
}

}  // namespace

void log_info(std::string_view text, const char* file, const char* function, int line) {
  log_with(NuveskLogI, text, file, function, line);
}

void log_warning(std::string_view text, const char* file, const char* function, int line) {
  log_with(NuveskLogW, text, file, function, line);
}

void log_error(std::string_view text, const char* file, const char* function, int line) {
  log_with(NuveskLogE, text, file, function, line);
}

}  // namespace nuvesk::ocr
