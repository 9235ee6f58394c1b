#pragma once

#include <filesystem>

namespace tolv::platform {

// Makes the folder a developer tool writes into, with any missing parents.
// When that fails it says on standard error which folder and why, and gives
// false: the tool then stops before drawing anything.
bool createToolOutputFolder(const std::filesystem::path& folder);

}  // namespace tolv::platform
