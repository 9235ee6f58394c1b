#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// `text` with A-Z turned into a-z; every other byte stays.
std::string asciiLowercased(std::string_view text);

}  // namespace tolv::core
