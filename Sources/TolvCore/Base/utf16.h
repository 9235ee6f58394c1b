#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tolv::core {

// UTF-16 appears only at the host's text: what the client hands over around
// the caret, and the lengths the host counts in. An ill-formed UTF-8 sequence
// stands for one U+FFFD, as it does wherever the core repairs text.

// The UTF-16 code units of `text`, in order.
std::vector<std::uint16_t> utf16Units(std::string_view text);
// How many there are, without building them: a character outside the Basic
// Multilingual Plane counts two.
std::size_t utf16Length(std::string_view text);

}  // namespace tolv::core
