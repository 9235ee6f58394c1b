/*
 * Sorts context tokens by their characters: one test looks for a single ASCII letter or digit, the
 * other decodes characters until one is neither digit nor sign.
 */
#include "data/zh_probability/context_token.h"

#include <algorithm>

#include "text/utf8.h"

namespace ime::zh_probability {
namespace {

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0x1810 && c <= 0x1819); }

bool is_number_sign(char32_t c) {
  return c == U'%' || c == U'+' || c == U',' || c == U'-' || c == U'.' || c == U'/' || c == U':';
}

}  // namespace

bool is_foreign_ctx(std::string_view token) {
  // Without this test the letter in "<s>" would make the sentence start foreign.
  if (token.empty() || token == kSentenceStart) return false;
  return std::any_of(token.begin(), token.end(), is_ascii_alnum);
}

bool is_num_ctx(std::string_view token) {
  if (token.empty() || token == kSentenceStart) return false;
  bool digit = false;
  std::size_t offset = 0;
  while (offset < token.size()) {
    const char32_t c = utf8::next(token, offset);
    if (is_digit(c))
      digit = true;
    else if (!is_number_sign(c))
      return false;
  }
  // Signs alone, such as "-", get this far without being a number.
  return digit;
}

}  // namespace ime::zh_probability
