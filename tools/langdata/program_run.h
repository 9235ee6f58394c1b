#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// A temporary folder, removed with everything in it when it goes.
class TempFolder {
 public:
  static ime::Result<TempFolder> create();
  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&&) = delete;
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempFolder(std::filesystem::path path);
  std::filesystem::path path_;
};

// Runs a program of a Debian package with these arguments, no shell between:
// its standard output goes to `output` (dropped when empty), its standard
// error is dropped. Fails unless it exits with 0; a program that does not
// start names `package`, which installs it.
ime::Status run_program(const std::vector<std::string>& args, std::string_view package,
                        const std::filesystem::path& output = {});

}  // namespace tolv::langdata
