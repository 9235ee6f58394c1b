#pragma once

#include <filesystem>
#include <variant>

namespace tolv::platform {

// Makes the folder a developer tool writes into, with any missing parents.
// When that fails it says on standard error which folder and why, and gives
// false: the tool then stops before drawing anything.
bool createToolOutputFolder(const std::filesystem::path& folder);

// Starts a tool called as `TOOL OUTPUT_FOLDER`: checks the call, installs
// the tool's bundle and makes the folder. Gives the folder, or the status to
// exit with after saying why on standard error: 2 for a wrong call, 1 when
// the bundle or the folder is missing.
std::variant<std::filesystem::path, int> startOutputFolderTool(int argc, char** argv);

}  // namespace tolv::platform
