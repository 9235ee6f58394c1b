#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace tolv::langdata {

// A language folder built beside its final place and swapped in whole, so a
// failed or interrupted build never leaves a half-written folder for the
// engine to open.
class StagedFolder {
 public:
  // Starts an empty staging folder "<target>.staging", removing any left over.
  static ime::Result<StagedFolder> create(const std::filesystem::path& target);

  const std::filesystem::path& path() const { return staging_; }
  std::filesystem::path file(std::string_view name) const { return staging_ / name; }
  ime::Status write_text(std::string_view name, std::string_view text) const;

  // Replaces the target folder with the staged one.
  ime::Status commit();

  StagedFolder(StagedFolder&& other) noexcept;
  StagedFolder& operator=(StagedFolder&&) = delete;
  // Removes the staging folder of a build that did not commit.
  ~StagedFolder();

 private:
  StagedFolder(std::filesystem::path target, std::filesystem::path staging)
      : target_(std::move(target)), staging_(std::move(staging)) {}

  std::filesystem::path target_;
  std::filesystem::path staging_;  // empty once committed or moved from
};

}  // namespace tolv::langdata
