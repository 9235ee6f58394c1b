#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace tolv::core {

// Why an operation of the offline model store failed.
struct OfflineStoreError {
  enum class Kind {
    badManifest,  // the manifest's version is 0 or less
    undecodable,  // the manifest is not JSON of the manifest's shape
    unencodable,  // a text of the manifest is not valid UTF-8
    fileSystem,   // creating, removing or writing `path` failed with `code`
  };

  Kind kind;
  std::string detail;
  std::filesystem::path path;
  std::error_code code;

  static OfflineStoreError fileSystem(std::string operation, std::filesystem::path path,
                                      std::error_code code);
  // One line for the log or the user: what failed, where and why.
  std::string message() const;
};

}  // namespace tolv::core
