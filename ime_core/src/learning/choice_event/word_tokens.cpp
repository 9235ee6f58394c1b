/*
 * Reduces a word to at most one token, so " a b " gives the single token "a b".
 */
#include "learning/choice_event/word_tokens.h"

#include "text/white_space.h"

namespace ime::choice_event {

std::vector<std::string> word_tokens(std::string_view word) {
  const std::string_view trimmed = trim_white_space(word);
  if (trimmed.empty()) return {};
  return {std::string(trimmed)};
}

}  // namespace ime::choice_event
