#pragma once

namespace ime {

// Whether a Unicode scalar value counts as a Chinese character: membership in
// one fixed range table, never the platform's script properties, so every
// build and every caller (segmentation, context tails, prediction) agree.
bool is_chinese_char(char32_t c);

}  // namespace ime
