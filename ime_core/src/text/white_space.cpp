/*
 * Splits and trims UTF-8 text at Unicode white space, returning views that point into the caller's
 * text and must not outlive it.
 */
#include "text/white_space.h"

#include <unicode/uchar.h>

#include "text/utf8.h"

namespace ime {

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!is_white_space(utf8::next(text, next))) break;
    start = next;
  }
  // Scans forward, moving end past each character that is not white space: for " a b " it goes to
  // 2, then 4, giving "a b". Text of white space alone leaves end at start, an empty view.
  std::size_t end = start;
  for (std::size_t offset = start; offset < text.size();) {
    if (!is_white_space(utf8::next(text, offset))) end = offset;
  }
  return text.substr(start, end - start);
}

std::vector<std::string_view> white_space_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  // npos means no token is open, so a run of several spaces yields no empty tokens.
  std::size_t token_start = std::string_view::npos;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t here = offset;
    const bool space = is_white_space(utf8::next(text, offset));
    if (space && token_start != std::string_view::npos) {
      tokens.push_back(text.substr(token_start, here - token_start));
      token_start = std::string_view::npos;
    } else if (!space && token_start == std::string_view::npos) {
      token_start = here;
    }
  }
  if (token_start != std::string_view::npos) tokens.push_back(text.substr(token_start));
  return tokens;
}

}  // namespace ime
