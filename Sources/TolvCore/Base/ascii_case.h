#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// `text` with A-Z turned into a-z; every other byte stays.
std::string asciiLowercased(std::string_view text);
// Whether `a` and `b` are equal once A-Z are turned into a-z.
bool asciiEqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tolv::core
