#pragma once

#include <ctime>
#include <string>

namespace tolv::core {

// `seconds` since 1970 as an internet date-time in UTC, "2025-03-01T08:30:00Z".
std::string internetDateTime(std::time_t seconds);

}  // namespace tolv::core
