/*
 * Converts between UTF-8 and UTF-16 one code point at a time, replacing bad input in one direction
 * and refusing it in the other.
 */
#include "text/utf16.h"

#include "text/utf8.h"

namespace ime::utf16 {

std::u16string from_utf8(std::string_view bytes) {
  std::u16string units;
  // Enough for any input: no sequence gives more units than it has bytes.
  units.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const char32_t cp = utf8::next(bytes, i);
    if (cp < 0x10000) {
      units.push_back(static_cast<char16_t>(cp));
    } else {
      const char32_t offset = cp - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 | (offset >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 | (offset & 0x3FF)));
    }
  }
  return units;
}

std::optional<std::string> to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    // Pairs are consumed whole below, so a low surrogate seen here has no high one before it.
    if (is_low_surrogate(unit)) return std::nullopt;
    if (!is_high_surrogate(unit)) {
      utf8::append(out, unit);
      continue;
    }
    if (i + 1 == units.size() || !is_low_surrogate(units[i + 1])) return std::nullopt;
    const char32_t high = unit & 0x3FF;
    const char32_t low = units[++i] & 0x3FF;
    // D83D DE00 gives 0x3D and 0x200, hence 0x1F600.
    utf8::append(out, 0x10000 + ((high << 10) | low));
  }
  return out;
}

}  // namespace ime::utf16
