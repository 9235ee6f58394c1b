#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ime {

// Separates the words of a context list (the most recent word comes last)
// and the tokens of a candidate.
inline constexpr char kContextSeparator = '\x1F';

// Splits a context list at every U+001F. Empty pieces are kept, a trailing one
// too; only the empty text has no words.
std::vector<std::string> ctx_split(std::string_view text);

}  // namespace ime
