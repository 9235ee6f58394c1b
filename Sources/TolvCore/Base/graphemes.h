#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::core {

// The user-perceived characters (grapheme clusters) of `text`, in order.
std::vector<std::string> graphemes(std::string_view text);
// How many there are, without copying them out.
std::size_t characterCount(std::string_view text);

}  // namespace tolv::core
