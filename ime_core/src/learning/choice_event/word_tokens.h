#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ime::choice_event {

// The tokens of a word that brings none of its own: the word without white
// space at either end as the only token, or no token when nothing remains.
// The word is never split further.
std::vector<std::string> word_tokens(std::string_view word);

}  // namespace ime::choice_event
