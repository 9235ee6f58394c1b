#pragma once

#include <string_view>
#include <vector>

namespace ime {

// Unicode White_Space: an ideographic space separates words as an ASCII
// space does.
bool is_white_space(char32_t c);

// The text without white space at either end.
std::string_view trim_white_space(std::string_view text);

// The runs of a text between white space.
std::vector<std::string_view> white_space_tokens(std::string_view text);

}  // namespace ime
