/*
 * Lower-cases and compares text byte by byte without the locale, so the bytes of multi-byte UTF-8
 * characters, all 0x80 or above, stay as they are.
 */
#include "TolvCore/Base/ascii_case.h"

namespace tolv::core {

std::string asciiLowercased(std::string_view text) {
  std::string lower(text);
  for (auto& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool asciiEqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Folding keeps the length, so different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace tolv::core
