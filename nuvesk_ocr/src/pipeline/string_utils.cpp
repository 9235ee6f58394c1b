/*
 * Splits UTF-8 text into characters by asking NuveskUtf8Tools for the length at each position and
 * moving on by that many bytes.
 */
#include "pipeline/string_utils.h"

#include "sdk/nuvesk_utf8_tools.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

int32_t Utf8CharLen(const char* s, int32_t len) {
  if (s == nullptr) return 0;
  return NuveskUtf8Tools::CharacterLength(s, len);
}

int32_t SplitChar(const std::string& text, std::vector<std::string>& chars) {
  const auto size = static_cast<int32_t>(text.size());
  for (int32_t pos = 0; pos < size;) {
    const int32_t length = Utf8CharLen(text.data() + pos, size - pos);
    // Stepping over one byte keeps the loop going; a length of 0 would otherwise repeat forever.
    if (length == 0) {
      ++pos;
      continue;
    }
    chars.emplace_back(text, static_cast<std::size_t>(pos), static_cast<std::size_t>(length));
    pos += length;
  }
  return static_cast<int32_t>(chars.size());
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
