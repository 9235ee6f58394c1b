#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Length in bytes of the character at s (len bytes left from there), 0 when
// none can be taken: a continuation byte, a cut sequence, or null / len <= 0.
// Only the top bit of the bytes after the lead byte is tested.
int32_t Utf8CharLen(const char* s, int32_t len);

// Appends one string per character of text to chars; bytes that begin no
// character are dropped. Returns the number of entries in chars afterwards.
int32_t SplitChar(const std::string& text, std::vector<std::string>& chars);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
