#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolv::platform {

// The whole content of `file`; none when it cannot be opened or read.
std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace tolv::platform
