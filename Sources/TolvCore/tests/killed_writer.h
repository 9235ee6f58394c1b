#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolv::core::testing {

// Runs `write` in a forked child that is killed (SIGKILL) once a file write
// has filled its temporary file and before it renames it. True when the
// child died there, leaving that temporary file behind.
bool killedMidWrite(const std::function<void()>& write);

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace tolv::core::testing
