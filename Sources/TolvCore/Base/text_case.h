#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// `text` under the Unicode default lower-case mapping, whatever the locale.
std::string lowerCased(std::string_view text);

}  // namespace tolv::core
