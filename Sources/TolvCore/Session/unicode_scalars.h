#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolv::core {

// UTF-8 text as Unicode scalars and back; ill-formed bytes read as U+FFFD.
std::u32string toScalars(std::string_view text);
std::string toUtf8(std::u32string_view scalars);
// The first and the last scalar of `text`; none when it is empty.
std::optional<char32_t> firstScalar(std::string_view text);
std::optional<char32_t> lastScalar(std::string_view text);

}  // namespace tolv::core
