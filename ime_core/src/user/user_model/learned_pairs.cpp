/*
 * Checks whether the word at `at`, which must be a valid index, is the last one and exactly one
 * Chinese character.
 */
#include "user/user_model/learned_pairs.h"

#include <string_view>

#include "text/chinese_char.h"
#include "text/utf8.h"

namespace ime::user_model {

bool learns_pair_into(std::span<const std::string> words, std::size_t at) {
  if (at + 1 < words.size()) return true;
  const std::string_view word = words[at];
  std::size_t end = 0;
  return word.empty() || !is_chinese_char(utf8::next(word, end)) || end != word.size();
}

}  // namespace ime::user_model
