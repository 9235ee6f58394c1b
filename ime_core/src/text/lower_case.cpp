/*
 * Changes letter case through ICU, converting UTF-8 to UTF-16 and back for whole texts and mapping
 * a single code point when only the first character matters.
 */
#include "text/lower_case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include "text/utf8.h"

namespace ime {

std::string lower_case(std::string_view text) {
  // ICU works in UTF-16.
  std::u16string source;
  for (const char32_t c : utf8::decode(text)) {
    if (c < 0x10000) {
      source.push_back(static_cast<char16_t>(c));
    } else {
      // 0xD7C0 is 0xD800 - (0x10000 >> 10), which folds the usual subtraction into the constant:
      // U+10400 gives 0xD7C0 + 0x41 = 0xD801, then 0xDC00.
      source.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      source.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
  }
  // The result can outgrow the source, so there is a little slack; on overflow ICU reports the
  // full length and the second pass uses it.
  std::u16string lower(source.size() + 8, u'\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), source.data(),
                                        static_cast<int32_t>(source.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      lower.assign(static_cast<std::size_t>(length), u'\0');
      continue;
    }
    lower.resize(static_cast<std::size_t>(length));
    break;
  }
  std::string out;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char32_t c = lower[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < lower.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (lower[++i] - 0xDC00);
    utf8::append(out, c);
  }
  return out;
}

std::string upper_first(std::string_view text) {
  if (text.empty()) return {};
  std::size_t offset = 0;
  const char32_t first = utf8::next(text, offset);
  std::string out;
  utf8::append(out, static_cast<char32_t>(u_toupper(static_cast<UChar32>(first))));
  // offset now points past the first character, so the remaining bytes are copied without
  // decoding.
  out += text.substr(offset);
  return out;
}

}  // namespace ime
