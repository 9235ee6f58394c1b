/*
 * Checks a tool's call, installs its bundle and creates its output folder, in that order, so a
 * wrong call or missing bundle leaves no new folder behind.
 */
#include "Platform/Bundle/tool_output_folder.h"

#include <cstdio>
#include <system_error>

#include "Platform/Bundle/tool_bundle.h"

namespace tolv::platform {

bool createToolOutputFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // A folder that already exists is no error, so a tool can run again.
  if (!error) return true;
  std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
  return false;
}

std::variant<std::filesystem::path, int> startOutputFolderTool(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  if (!installToolBundle(argv[0])) return 1;
  std::filesystem::path folder(argv[1]);
  if (!createToolOutputFolder(folder)) return 1;
  return folder;
}

}  // namespace tolv::platform
