#pragma once

#include <optional>
#include <string>
#include <string_view>

// The engine's one pair of conversions at the UTF-16 boundary: host texts
// arrive as UTF-16 code units, everything inside is UTF-8.
namespace ime::utf16 {

inline bool is_high_surrogate(char16_t unit) { return (unit & 0xFC00) == 0xD800; }
inline bool is_low_surrogate(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }

// The UTF-16 form of UTF-8 text; bytes that do not decode become U+FFFD, as
// `utf8::next` reads them.
std::u16string from_utf8(std::string_view bytes);

// The UTF-8 form of UTF-16 units, or nothing when a surrogate is unpaired.
std::optional<std::string> to_utf8(std::u16string_view units);

}  // namespace ime::utf16
