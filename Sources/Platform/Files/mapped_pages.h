#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace tolv::platform {

// Lets every resident page of the read-only, private file mappings of this
// process below one of `folders` (the fonts) go from it while it idles: a
// page read later is mapped again from the page cache on that read. A
// mapping that holds pages of its own (written before it was made
// read-only) is left alone. The mappings must not end meanwhile: call it on
// the thread that makes and ends them. The bytes' size.
std::size_t releaseMappedPages(const std::vector<std::filesystem::path>& folders);

}  // namespace tolv::platform
