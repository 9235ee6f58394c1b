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
// Whether there are more than `limit`, reading no further into `text` than
// the answer needs, so that a huge text costs no more than its head.
bool hasMoreCharactersThan(std::string_view text, std::size_t limit);

}  // namespace tolv::core
