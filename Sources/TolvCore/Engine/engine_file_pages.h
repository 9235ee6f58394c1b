#pragma once

#include <cstdint>

namespace tolv::core {

// The pages of the files every engine reads in place (lexicons, caches,
// tables): given back while the program idles, the bytes staying the same
// and a later read mapping them again from the page cache, and brought back
// ahead of the next queries. Any thread, also while engines open and close.
// The bytes' size.
std::uint64_t releaseEngineFilePages();
std::uint64_t restoreEngineFilePages();

}  // namespace tolv::core
