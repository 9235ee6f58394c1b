#include "Platform/tool_output_folder.h"

#include <cstdio>
#include <system_error>

namespace tolv::platform {

bool createToolOutputFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return true;
  std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
  return false;
}

}  // namespace tolv::platform
