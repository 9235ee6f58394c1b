#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ime {

// A count written in a text table: an optional "+" and one or more ASCII
// digits, within 32 or 64 bits. Signs, spaces and empty digits are refused.
std::optional<std::uint32_t> parse_count32(std::string_view field);
std::optional<std::uint64_t> parse_count64(std::string_view field);

}  // namespace ime
