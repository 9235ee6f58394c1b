#pragma once

#include <string_view>

namespace tolv::core {

// True when `bytes` are well-formed UTF-8 (the empty text included).
bool isValidUtf8(std::string_view bytes);

}  // namespace tolv::core
