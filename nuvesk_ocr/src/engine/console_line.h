#pragma once

#include <string_view>

namespace nuvesk::ocr {

// The engine's own failure lines go to the process's standard streams, not
// to the library's log: one line each, flushed at once.
void PrintLine(std::string_view text);
void PrintErrorLine(std::string_view text);

}  // namespace nuvesk::ocr
