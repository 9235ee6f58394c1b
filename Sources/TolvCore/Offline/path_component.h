#pragma once

#include <string_view>

namespace tolv::core {

// True when a name the service or a file gave can stand as one entry of a
// folder without leaving it: not empty, not "." or "..", no "/" and no NUL,
// at most 255 bytes.
bool isPathComponent(std::string_view name);

}  // namespace tolv::core
