#pragma once

#include <cstddef>
#include <string_view>

namespace ime::capi {

// Chinese keys longer than this are refused before an analysis starts: its
// search grows much faster than the keys, and the composition a person types
// stays far below it.
inline constexpr std::size_t kMaxChineseKeyBytes = 1024;
inline constexpr std::string_view kChineseKeysTooLong = "Chinese keys exceed 1024 bytes";

}  // namespace ime::capi
