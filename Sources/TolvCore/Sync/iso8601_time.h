#pragma once

#include <optional>
#include <string_view>

namespace tolv::core {

// Internet date-time ("2024-05-01T12:30:00Z" or with "+08:00"), as seconds
// since 1970. With `fractionalSeconds` a fraction after the seconds is
// required ("…:00.250Z"); without it a fraction is refused.
std::optional<double> parseInternetDateTime(std::string_view text, bool fractionalSeconds);

// "yyyy-MM-ddTHH:mm:ss" on the first 19 characters only, read as UTC;
// whatever follows is ignored.
std::optional<double> parseLeadingUtcDateTime(std::string_view text);

}  // namespace tolv::core
