#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolv::platform {

// The whole content of the regular file `file`; none when it is missing, is
// not a regular file (a folder, a FIFO or a device is never read, so a call
// neither blocks nor throws on one) or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace tolv::platform
