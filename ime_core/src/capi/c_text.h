#pragma once

#include <optional>
#include <string_view>

namespace ime::capi {

// Reading text arguments. A view points into the caller's string and is valid
// for the duration of the call only.

// An argument of kind "empty" or "required": null or bytes that are not valid
// UTF-8 read as the empty text, so a null never crashes.
std::string_view text_or_empty(const char* text);

// An argument of kind "absent": null, invalid UTF-8 or the empty text mean
// that no value was given.
std::optional<std::string_view> text_or_absent(const char* text);

// A new NUL-terminated copy owned by the caller, released with
// `ime_free_string`. Throws std::bad_alloc when memory runs out; the C
// functions catch it at their boundary.
char* to_c_string(std::string_view text);

}  // namespace ime::capi
