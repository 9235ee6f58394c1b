#pragma once

#include <string>
#include <string_view>

namespace ime {

// Full Unicode lower-case mapping of UTF-8 text, not locale-tailored: one
// character may become several, and a final sigma takes its final form.
// Ill-formed bytes become U+FFFD.
std::string lower_case(std::string_view text);

// The text with its first character in upper case (simple mapping), every
// other character as it is.
std::string upper_first(std::string_view text);

}  // namespace ime
