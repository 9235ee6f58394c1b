#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace tolv::platform {

// The user's private folder for temporary files, "TolvType-<uid>" under
// $XDG_RUNTIME_DIR (or $TMPDIR, or /tmp), as Folders::temporary makes it.
// Header only: the fcitx5 add-on, which links nothing of the program's,
// finds the service's launch lock there.
inline std::filesystem::path temporaryFolderName() {
  std::filesystem::path base = "/tmp";
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    base = runtime;
  } else if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') {
    base = tmp;
  }
  return base / ("TolvType-" + std::to_string(::getuid()));
}

// The lock a start of the input-method service of the bundle holds, in that
// folder: one start at a time.
inline std::string serviceLaunchLockName(std::string_view bundleID) {
  return std::string(bundleID) + ".service-launch.lock";
}

}  // namespace tolv::platform
