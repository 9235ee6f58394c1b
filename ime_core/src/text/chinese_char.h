#pragma once

#include <string_view>

namespace ime {

// Whether a Unicode scalar value counts as a Chinese character: membership in
// one fixed range table, never the platform's script properties, so every
// build and every caller (segmentation, context tails, prediction) agree.
bool is_chinese_char(char32_t c);

// Whether every code point of the UTF-8 text is a Chinese character (true for
// the empty text; bytes that do not decode are not Chinese).
bool is_chinese_text(std::string_view text);

}  // namespace ime
